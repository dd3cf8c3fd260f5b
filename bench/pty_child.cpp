/*
 * Runs a program on a pseudo-terminal and acts as the person at its keyboard and screen. The
 * constructor forks, the child execs the program, and the parent keeps the master descriptor that
 * send writes to and drain reads from. Whatever drain reads is also added to seen_, which waitFor
 * searches from its start, so text that arrived before the call counts too. wait goes on draining
 * while it polls for the exit.
 */
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "pty_child.h"

namespace bench {

PtyChild::PtyChild(const std::string& program, const std::vector<std::string>& args, const std::string& directory,
                   const std::vector<std::string>& environment) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    // Doors started later must not hold this terminal open.
    if (pid_ > 0) ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    if (pid_ == 0) {
        if (::chdir(directory.c_str()) != 0) _exit(127);
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv("LANG", "C.UTF-8", 1);
        // putenv keeps the pointer it is given, so each entry needs a copy of its own; exec then
        // replaces the memory.
        for (const std::string& entry : environment) ::putenv(::strdup(entry.c_str()));
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        _exit(127);
    }
}

PtyChild::~PtyChild() {
    // wait(0) checks once and reaps a child that has already ended; only one still running is
    // killed.
    if (pid_ > 0 && wait(0) == -1) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
}

std::string PtyChild::drain(int ms) {
    std::string got;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
        // With no time left poll returns at once, so drain(0) still makes one read of bytes
        // already waiting.
        if (left < 0) left = 0;
        pollfd fd{master_, POLLIN, 0};
        if (::poll(&fd, 1, left) <= 0) break;
        char buffer[4096];
        ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
        if (left == 0) break;
    }
    seen_ += got;
    return got;
}

bool PtyChild::waitFor(const std::string& text, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (seen_.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= end) return false;
        drain(20);
    }
    return true;
}

void PtyChild::send(const std::string& bytes) {
    if (::write(master_, bytes.data(), bytes.size()) < 0) return;
}

int PtyChild::wait(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        int status = 0;
        pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            pid_ = -1;
            // A child killed by SIGKILL (9) gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() >= end) return -1;
        drain(10);
    }
}

}  // namespace bench
