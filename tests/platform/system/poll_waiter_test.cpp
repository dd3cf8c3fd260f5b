// The door's one wait: it returns at once for a signal, even one that came just before it began, and
// tells what it saw of each descriptor.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include <gtest/gtest.h>

#include "platform/system/signals.h"
#include "platform/system/waiter.h"

namespace {

// In a child of its own: the handlers and their flags are the whole process's.
int WaitMillisecondsAfter(int signal) {
    pid_t child = ::fork();
    if (child == 0) {
        platform::InstallSignalHandlers();
        ::raise(signal);  // before the wait begins
        auto start = std::chrono::steady_clock::now();
        platform::PollWaiter().wait({}, 30000);
        auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        // A new size of the terminal is noted once, for the console's next drawing.
        bool noted = signal != SIGWINCH || (platform::TakeTerminalResized() && !platform::TakeTerminalResized());
        // Ended at once, not when the wait's time was over.
        _exit(waited.count() < 10000 && noted ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PollWaiter, ASignalJustBeforeTheWaitEndsItAtOnce) {
    for (int signal : {SIGTERM, SIGHUP, SIGWINCH}) EXPECT_EQ(WaitMillisecondsAfter(signal), 0) << signal;
}

// Each descriptor by its place: one with bytes, one whose writer has gone, one with nothing, and
// one left out.
TEST(PollWaiter, TellsWhatItSawOfEachDescriptorByItsPlace) {
    int bytes[2], gone[2], quiet[2];
    ASSERT_EQ(::pipe(bytes), 0);
    ASSERT_EQ(::pipe(gone), 0);
    ASSERT_EQ(::pipe(quiet), 0);
    ASSERT_EQ(::write(bytes[1], "x", 1), 1);
    ::close(gone[1]);
    platform::Sightings seen = platform::PollWaiter().wait(std::vector<int>{quiet[0], -1, bytes[0], gone[0]}, 1000);
    EXPECT_TRUE(seen.known);
    EXPECT_FALSE(seen.of(0).readable || seen.of(0).hungUp);
    EXPECT_FALSE(seen.of(1).readable || seen.of(1).hungUp);
    EXPECT_TRUE(seen.of(2).readable);
    EXPECT_FALSE(seen.of(2).hungUp);
    EXPECT_TRUE(seen.of(3).hungUp);

    seen = platform::PollWaiter().wait(std::vector<int>{quiet[0]}, 10);  // the time is up
    EXPECT_TRUE(seen.known);
    EXPECT_FALSE(seen.of(0).readable || seen.of(0).hungUp);
    for (int fd : {bytes[0], bytes[1], gone[0], quiet[0], quiet[1]}) ::close(fd);
}

}  // namespace
