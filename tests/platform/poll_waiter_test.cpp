// The door's one wait: it returns at once for a signal, even one that came just before it began.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "platform/signals.h"
#include "platform/waiter.h"

namespace {

// In a child of its own: the handlers and their flags are the whole process's.
int WaitMillisecondsAfter(int signal) {
    pid_t child = ::fork();
    if (child == 0) {
        platform::InstallSignalHandlers();
        ::raise(signal);  // before the wait begins
        auto start = std::chrono::steady_clock::now();
        platform::PollWaiter().wait({}, 5000);
        auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        _exit(waited.count() < 1000 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PollWaiter, ASignalJustBeforeTheWaitEndsItAtOnce) {
    for (int signal : {SIGTERM, SIGHUP}) EXPECT_EQ(WaitMillisecondsAfter(signal), 0) << signal;
}

}  // namespace
