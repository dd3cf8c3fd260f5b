/*
 * Runs the door in a forked child on the caller's pty, hands its pid to process_, and serves the
 * caller's line while a test waits for a condition or the exit.
 */
#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "e2e/caller_title_screen.h"
#include "e2e/stdio_door.h"

namespace e2e {

void StdioDoor::start(const std::vector<std::string>& arguments, const Environment& environment,
                      const std::string& program, Inheritance inheritance) {
    // Command and path are built before the fork, so the child need not assemble strings between
    // fork and exec.
    DoorCommand command(arguments, environment, directory_.path(), kUtf8Locale, program, inheritance);
    std::string errorPath = (errorFiles_ / "stderr").string();
    bool errorsOnTheLine = errorsOnTheLine_;
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // A session of its own and no terminal opened after it: the door has no controlling terminal.
        setsid();
        int errors = errorsOnTheLine ? line_.deviceDescriptor()
                                     : open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // dup2 clears close-on-exec on its copies: descriptors 0 to 2 survive the exec, the error
        // file's original does not. _exit skips the exit handlers inherited from the test process.
        if (dup2(line_.deviceDescriptor(), STDIN_FILENO) < 0 || dup2(line_.deviceDescriptor(), STDOUT_FILENO) < 0 ||
            errors < 0 || dup2(errors, STDERR_FILENO) < 0)
            _exit(127);
        command.execute();
    }
    process_.adopt(pid);
}

bool StdioDoor::waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return WaitUntil({&line_}, done, timeout);
}

std::optional<int> StdioDoor::waitForExit(std::chrono::milliseconds timeout) {
    waitFor([&] { return process_.ended(); }, timeout);
    // Bytes written just before the door ended may still be unread when the wait stops.
    line_.drain();
    return process_.status();
}

std::string StdioDoor::report() const {
    return "caller received:\n" + Visible(line_.received()) + "\nstandard error: " + errorOutput() +
           "\ndoor.ERR: " + directory().read("door.ERR");
}

}  // namespace e2e
