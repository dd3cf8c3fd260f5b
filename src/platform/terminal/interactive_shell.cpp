#include "platform/terminal/interactive_shell.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace platform {
namespace {

// The keyboard's signals go to the shell while it runs; the door waits them out.
constexpr std::array<int, 4> kShellSignals = {SIGINT, SIGQUIT, SIGTSTP, SIGTTOU};
// Everything a shell expects at its defaults, whatever the door set up for itself.
constexpr std::array<int, 10> kResetInChild = {SIGINT, SIGQUIT, SIGTSTP, SIGTTOU, SIGTTIN,
                                               SIGCHLD, SIGPIPE, SIGTERM, SIGHUP, SIGWINCH};

// Ignores the keyboard's signals for as long as it lives.
class IgnoredSignals {
public:
    IgnoredSignals() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        for (std::size_t i = 0; i < kShellSignals.size(); ++i) ::sigaction(kShellSignals[i], &ignore, &kept_[i]);
    }
    ~IgnoredSignals() {
        for (std::size_t i = 0; i < kShellSignals.size(); ++i) ::sigaction(kShellSignals[i], &kept_[i], nullptr);
    }
    IgnoredSignals(const IgnoredSignals&) = delete;
    IgnoredSignals& operator=(const IgnoredSignals&) = delete;

private:
    std::array<struct sigaction, kShellSignals.size()> kept_{};
};

std::string ShellPath() {
    const char* shell = std::getenv("SHELL");
    return shell != nullptr && *shell != '\0' ? shell : "/bin/sh";
}

// How the shell gets job control on the console's terminal.
enum class Handover {
    // The terminal is the door's own controlling terminal: the shell is a job of the door's
    // session, its foreground group while it runs.
    ForegroundGroup,
    // Any other terminal: the shell leads a session of its own with the terminal as its
    // controlling terminal, so that neither it nor anything it starts reaches the terminal the
    // door was started from.
    OwnSession,
};

Handover HandoverFor(int terminal) {
    pid_t session = ::tcgetsid(terminal);
    return session >= 0 && session == ::getsid(0) ? Handover::ForegroundGroup : Handover::OwnSession;
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void BecomeShell(int terminal, Handover handover, const char* path) {
    if (handover == Handover::OwnSession) {
        // A terminal that another session holds stays that session's: the shell then runs
        // without one, and still with the terminal on its input and output.
        if (::setsid() >= 0) ::ioctl(terminal, TIOCSCTTY, 0);
    } else {
        ::setpgid(0, 0);
        ::tcsetpgrp(terminal, ::getpid());  // allowed: SIGTTOU is still ignored here
    }
    for (int fd = 0; fd <= 2; ++fd) ::dup2(terminal, fd);
    // The door's own descriptors (the caller's line, its files) stay the door's: a program the
    // sysop leaves running must not hold the caller's line open after the door has closed it.
    if (::close_range(3, ~0U, 0) != 0) {
        for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    }
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int s : kResetInChild) ::sigaction(s, &byDefault, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Only argv[0]: with no command and a terminal on its input the shell is interactive.
    char* const argv[] = {const_cast<char*>(path), nullptr};
    ::execv(path, argv);
    const char failed[] = "\r\nThe shell could not be started.\r\n";
    ssize_t written = ::write(2, failed, sizeof failed - 1);
    (void)written;
    ::_exit(127);
}

void WaitFor(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

void InteractiveShell::run() {
    if (console_.runAttachedShell()) return;
    if (console_.headless()) return;
    int terminal = console_.waitDescriptor();
    if (terminal < 0) return;
    std::string path = ShellPath();
    Handover handover = HandoverFor(terminal);
    // On the door's own terminal the keyboard's signals reach the door's group too.
    std::optional<IgnoredSignals> ignored;
    if (handover == Handover::ForegroundGroup) ignored.emplace();
    console_.suspend();
    pid_t door = ::getpgrp();
    pid_t child = ::fork();
    if (child == 0) BecomeShell(terminal, handover, path.c_str());
    if (child > 0 && handover == Handover::ForegroundGroup) {
        // Both sides set the group, so neither depends on which runs first.
        ::setpgid(child, child);
        ::tcsetpgrp(terminal, child);
    }
    if (child > 0) WaitFor(child);
    // The shell's session ended with it and left the terminal free; on the door's own terminal
    // the door's group is the foreground again.
    if (handover == Handover::ForegroundGroup) ::tcsetpgrp(terminal, door);
    console_.resume();
}

}  // namespace platform
