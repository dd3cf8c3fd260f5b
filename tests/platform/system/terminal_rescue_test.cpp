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

// How a child that ran `body` on the slave of a new pty ended, and the slave's modes before and after.
struct Ending {
    int status = 0;
    termios found{};
    termios after{};
};

Ending RunOnAPty(void (*body)(int slave, const termios& found)) {
    Ending ending;
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "no pty";
        return ending;
    }
    EXPECT_EQ(::tcgetattr(slave, &ending.found), 0);
    pid_t child = ::fork();
    EXPECT_GE(child, 0);
    if (child == 0) {
        body(slave, ending.found);
        _exit(0);
    }
    EXPECT_EQ(::waitpid(child, &ending.status, 0), child);
    EXPECT_EQ(::tcgetattr(slave, &ending.after), 0);
    ::close(master);
    ::close(slave);
    return ending;
}

// The slave in raw mode, as the door puts the caller's line.
void MakeRaw(int slave, const termios& found) {
    termios raw = found;
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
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
    Ending ending = RunOnAPty([](int slave, const termios& found) {
        platform::ArmTerminalRescue(slave, found);
        platform::CompleteTerminalRescue();
        platform::DisarmTerminalRescue(slave);
        platform::ArmTerminalRescue(slave, found);
        MakeRaw(slave, found);
        ::raise(SIGRTMIN + 3);
    });
    EXPECT_TRUE(WIFSIGNALED(ending.status) && WTERMSIG(ending.status) == SIGRTMIN + 3);
    EXPECT_EQ(ending.after.c_lflag, ending.found.c_lflag);
    EXPECT_EQ(ending.after.c_iflag, ending.found.c_iflag);
}

TEST(TerminalRescue, AFatalSignalPutsTheModesBackAndStillEndsTheDoor) {
    Ending ending = RunOnAPty([](int slave, const termios& found) {
        platform::ArmTerminalRescue(slave, found);
        MakeRaw(slave, found);
        // Before the door's first wait it waits for it, and is not lost.
        ::raise(SIGUSR2);
        platform::CompleteTerminalRescue();
    });
    EXPECT_TRUE(WIFSIGNALED(ending.status) && WTERMSIG(ending.status) == SIGUSR2);
    EXPECT_EQ(ending.after.c_lflag, ending.found.c_lflag);
    EXPECT_EQ(ending.after.c_iflag, ending.found.c_iflag);
    EXPECT_EQ(ending.after.c_oflag, ending.found.c_oflag);
}

// The door's own fault cannot wait for the first wait: it is rescued from the first terminal held.
TEST(TerminalRescue, AFaultBeforeTheFirstWaitStillPutsTheModesBack) {
    Ending ending = RunOnAPty([](int slave, const termios& found) {
        platform::ArmTerminalRescue(slave, found);
        MakeRaw(slave, found);
        ::raise(SIGABRT);
    });
    EXPECT_TRUE(WIFSIGNALED(ending.status) && WTERMSIG(ending.status) == SIGABRT);
    EXPECT_EQ(ending.after.c_lflag, ending.found.c_lflag);
    EXPECT_EQ(ending.after.c_iflag, ending.found.c_iflag);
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
