/*
 * Prepares the door's arguments and environment, executes it in a child, and follows that child
 * until it is reaped. DoorCommand does its allocating in the constructor, before the caller forks,
 * so execute() has only system calls left to make. The caller hands the pid to DoorProcess through
 * adopt(). From then on an empty status_ means the child is not yet reaped, and signals and waits
 * check it first, because a reaped pid may belong to another process.
 */
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "e2e/door_process.h"

extern char** environ;

namespace e2e {
namespace {

// Variables that would let the test's own surroundings leak into the door's look.
bool Inherited(const std::string& name) {
    // rfind() with position 0 is a prefix test: LC_ALL is dropped, and a NORVIKA_ variable reaches
    // the door only through `environment`.
    if (name.rfind("LC_", 0) == 0 || name.rfind("NORVIKA_", 0) == 0) return false;
    return name != "LANG" && name != "LANGUAGE" && name != "TERM" && name != "COLUMNS" && name != "LINES" &&
           name != "TERMINFO" && name != "TERMCAP";
}

}  // namespace

std::string DoorUnderTest() {
    const char* other = std::getenv("NORVIKA_DOOR_UNDER_TEST");
    return other && *other ? std::string(other) : std::string(DOOR_EXECUTABLE);
}

DoorCommand::DoorCommand(const std::vector<std::string>& arguments, const Environment& environment,
                         const std::filesystem::path& workingDirectory, const std::string& locale,
                         const std::string& program, Inheritance inheritance)
    : directory_(workingDirectory.string()) {
    argumentTexts_.push_back(program == DOOR_EXECUTABLE ? DoorUnderTest() : program);
    argumentTexts_.insert(argumentTexts_.end(), arguments.begin(), arguments.end());

    std::map<std::string, std::string> variables;
    if (inheritance == Inheritance::TestsOwn) {
        for (char** entry = environ; *entry; ++entry) {
            std::string text = *entry;
            auto equals = text.find('=');
            if (equals == std::string::npos) continue;
            std::string name = text.substr(0, equals);
            if (Inherited(name)) variables[name] = text.substr(equals + 1);
        }
        variables["TERM"] = "xterm-256color";
        variables["LANG"] = locale;
    }
    // Applied last, so a caller can replace or unset even the TERM and LANG set above.
    for (const auto& [name, value] : environment) {
        if (value)
            variables[name] = *value;
        else
            variables.erase(name);
    }
    for (const auto& [name, value] : variables) environmentTexts_.push_back(name + "=" + value);

    // Pointers are taken only once both text vectors are complete, since a later push_back could
    // move the strings and leave them dangling. execve() needs the closing null in each array.
    for (auto& text : argumentTexts_) argv_.push_back(text.data());
    argv_.push_back(nullptr);
    for (auto& text : environmentTexts_) envp_.push_back(text.data());
    envp_.push_back(nullptr);
}

void DoorCommand::execute() const {
    // A door that dies of a signal on purpose leaves no core file behind.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (chdir(directory_.c_str()) == 0) execve(argv_[0], argv_.data(), envp_.data());
    // Reached only when chdir() or execve() failed. _exit() skips the exit handlers and stdio
    // buffers copied from the test.
    static const char kFailed[] = "e2e: cannot start the door\n";
    ssize_t ignored = write(STDERR_FILENO, kFailed, sizeof kFailed - 1);
    (void)ignored;
    _exit(127);
}

DoorProcess::~DoorProcess() { stop(); }

void DoorProcess::stop() {
    if (pid_ <= 0 || status_) return;
    // The door leads a session and process group of its own; nothing else of the test is in it.
    kill(-pid_, SIGKILL);
    // Reaches a child that has not yet made its own group, for which the group kill finds no
    // target.
    kill(pid_, SIGKILL);
    int raw = 0;
    waitpid(pid_, &raw, 0);
    status_ = 128 + SIGKILL;
}

void DoorProcess::signal(int number) {
    if (pid_ > 0 && !status_) kill(pid_, number);
}

bool DoorProcess::ended() {
    if (status_) return true;
    if (pid_ <= 0) return false;
    int raw = 0;
    // waitpid() gives 0 while the child runs. It can reap a child only once, so the result is kept
    // in status_.
    if (waitpid(pid_, &raw, WNOHANG) != pid_) return false;
    // An exit with 3 gives 3; a death by SIGTERM (15) gives 143.
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    endedAt_ = std::chrono::steady_clock::now();
    return true;
}

void DoorProcess::signal(int number) const {
    if (pid_ > 0 && !status_) kill(pid_, number);
}

bool DoorProcess::holdsOpen(const std::filesystem::path& path) const {
    if (pid_ <= 0 || status_) return false;
    std::error_code error;
    // The links under /proc hold resolved absolute paths, so the path is resolved the same way
    // before comparing.
    std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/fd", error)) {
        // The door may close a descriptor between the listing and this read; such an entry is
        // passed over.
        std::error_code gone;
        if (std::filesystem::read_symlink(entry.path(), gone) == target && !gone) return true;
    }
    return false;
}

bool WriteAll(int descriptor, const std::string& bytes) {
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            // A write may take only part: after 4096 of 10000 bytes the next one starts at offset
            // 4096.
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return false;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        pollfd writable{descriptor, POLLOUT, 0};
        // Waits at most 10 ms at a time, so the deadline is looked at again even if the descriptor
        // stays full.
        poll(&writable, 1, 10);
    }
    return true;
}

}  // namespace e2e
