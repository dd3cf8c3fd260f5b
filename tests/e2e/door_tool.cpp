/*
 * Runs a command of the door with its standard streams tied to files, so no reader is needed to
 * keep it from blocking and its errors can be read while it runs. The constructor prepares the
 * command and paths, forks, and lets the child redirect, limit itself and change user before it
 * executes. finish() then polls for the end and collects the files.
 */
#include <fcntl.h>
#include <grp.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "e2e/door_tool.h"

namespace e2e {

DoorTool::DoorTool(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                   const ToolOptions& options) {
    DoorCommand command(arguments, options.environment, folder, options.locale, options.program);
    streams_.write("stdin", options.input);
    std::string input = (streams_ / "stdin").string();
    std::string output = options.outputPath.empty() ? (streams_ / "stdout").string() : options.outputPath;
    std::string errors = (streams_ / "stderr").string();
    std::optional<rlim_t> largestFile = options.largestFile;
    std::optional<uid_t> user = options.user;
    pid_t pid = fork();
    if (pid == 0) {
        setsid();  // no controlling terminal, as under cron or a BBS host's script
        int in = open(input.c_str(), O_RDONLY);
        int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        // Both settings outlive execve(): an ignored signal stays ignored, and the limit is
        // inherited.
        if (largestFile) {
            // Past the limit a write fails with EFBIG, as one fails on a full disk, instead of a signal.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{*largestFile, *largestFile};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // Comes after the opens, so the 0600 files are opened with the test's rights and the other
        // user writes through the inherited descriptors.
        if (user && (setgroups(0, nullptr) != 0 || setgid(*user) != 0 || setuid(*user) != 0)) _exit(127);
        command.execute();
    }
    process_.adopt(pid);
}

ToolRun DoorTool::finish(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!process_.ended() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ToolRun run;
    // Asks once more, so an end during the last sleep still counts. After a timeout the status
    // stays empty and the command runs on until the destructor stops it.
    if (process_.ended()) run.status = process_.status();
    run.output = ReadWholeFile(streams_ / "stdout");
    run.errors = ReadWholeFile(streams_ / "stderr");
    return run;
}

ToolRun RunTool(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                const ToolOptions& options) {
    DoorTool tool(arguments, folder, options);
    return tool.finish();
}

}  // namespace e2e
