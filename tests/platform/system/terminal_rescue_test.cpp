// A door that dies of a signal leaves its terminals as it found them, and a signal the host
// ignores stays ignored. The signals from outside are rescued from the door's first wait on
// (CompleteTerminalRescue), and one that comes before it waits for it.
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/system/terminal_rescue.h"

namespace {

bool Ignored(int signal) {
    struct sigaction found {};
    ::sigaction(signal, nullptr, &found);
    return !(found.sa_flags & SA_SIGINFO) && found.sa_handler == SIG_IGN;
}

// The handler a signal has now.
void (*HandlerOf(int signal))(int) {
    struct sigaction found {};
    ::sigaction(signal, nullptr, &found);
    return found.sa_handler;
}

volatile sig_atomic_t earlierHandlerRan = 0;
extern "C" void EarlierHandler(int) { earlierHandlerRan = 1; }

// In a child of its own: the handlers are the whole process's.
TEST(TerminalRescue, ASignalTheHostIgnoresStaysIgnoredAndTheOthersTakeTheirEarlierCourse) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int master = -1, slave = -1;
        if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) _exit(2);
        termios modes{};
        ::tcgetattr(slave, &modes);
        ::signal(SIGUSR1, SIG_IGN);
        ::signal(SIGUSR2, EarlierHandler);
        auto segv = HandlerOf(SIGSEGV);
        platform::ArmTerminalRescue(slave, modes);
        platform::CompleteTerminalRescue();
        if (!Ignored(SIGUSR1)) _exit(3);
        if (HandlerOf(SIGUSR2) == EarlierHandler || HandlerOf(SIGSEGV) == segv) _exit(4);  // the rescue is in
        platform::DisarmTerminalRescue(slave);
        // With no terminal held the signals are handed on: ignored, or to the handler they had.
        ::raise(SIGUSR1);
        if (!Ignored(SIGUSR1)) _exit(5);
        ::raise(SIGUSR2);
        if (!earlierHandlerRan) _exit(6);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Armed, disarmed and armed again, as a door does that closes one line and opens another: the
// signal still puts the modes back, and still ends the process as its default does.
TEST(TerminalRescue, ARescueArmedAgainAfterTheLastWasDisarmedStillPutsTheModesBack) {
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios found{};
    ASSERT_EQ(::tcgetattr(slave, &found), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::ArmTerminalRescue(slave, found);
        platform::CompleteTerminalRescue();
        platform::DisarmTerminalRescue(slave);
        platform::ArmTerminalRescue(slave, found);
        termios raw = found;
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
        ::raise(SIGRTMIN + 3);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGRTMIN + 3);
    termios after{};
    ASSERT_EQ(::tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, found.c_lflag);
    EXPECT_EQ(after.c_iflag, found.c_iflag);
    ::close(master);
    ::close(slave);
}

TEST(TerminalRescue, AFatalSignalPutsTheModesBackAndStillEndsTheDoor) {
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios found{};
    ASSERT_EQ(::tcgetattr(slave, &found), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::ArmTerminalRescue(slave, found);
        termios raw = found;
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
        // Before the door's first wait it waits for it, and is not lost.
        ::raise(SIGUSR2);
        platform::CompleteTerminalRescue();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGUSR2);
    termios after{};
    ASSERT_EQ(::tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, found.c_lflag);
    EXPECT_EQ(after.c_iflag, found.c_iflag);
    EXPECT_EQ(after.c_oflag, found.c_oflag);
    ::close(master);
    ::close(slave);
}

// The door's own fault cannot wait for the first wait: it is rescued from the first terminal held.
TEST(TerminalRescue, AFaultBeforeTheFirstWaitStillPutsTheModesBack) {
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios found{};
    ASSERT_EQ(::tcgetattr(slave, &found), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::ArmTerminalRescue(slave, found);
        termios raw = found;
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
        ::raise(SIGABRT);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
    termios after{};
    ASSERT_EQ(::tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, found.c_lflag);
    EXPECT_EQ(after.c_iflag, found.c_iflag);
    ::close(master);
    ::close(slave);
}

// A signal the host had blocked when the door started stays blocked after the first wait.
TEST(TerminalRescue, ASignalTheHostBlockedStaysBlocked) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int master = -1, slave = -1;
        if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) _exit(2);
        termios modes{};
        ::tcgetattr(slave, &modes);
        sigset_t hosts;
        sigemptyset(&hosts);
        sigaddset(&hosts, SIGUSR1);
        ::sigprocmask(SIG_BLOCK, &hosts, nullptr);
        platform::ArmTerminalRescue(slave, modes);
        platform::CompleteTerminalRescue();
        sigset_t now;
        ::sigprocmask(SIG_BLOCK, nullptr, &now);
        if (!sigismember(&now, SIGUSR1)) _exit(3);
        if (sigismember(&now, SIGUSR2) || sigismember(&now, SIGALRM)) _exit(4);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
