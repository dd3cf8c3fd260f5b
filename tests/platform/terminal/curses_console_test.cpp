// The curses console and the sysop's shell on a real pseudo-terminal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/system/caller_device.h"
#include "platform/system/cp437.h"
#include "platform/terminal/curses_console.h"
#include "platform/terminal/interactive_shell.h"
#include "support/special_key_names.h"

namespace {

using platform::CursesConsole;
using platform::SpecialKey;
using platform::TextScreen;

// The two ends of one pseudo-terminal: a test reads and writes the master as the person at the
// keyboard, and the console gets the slave. Both start at -1, so a slave below 0 tells that
// opening failed.
struct Pty {
    int master = -1;
    int slave = -1;
};

// On any failure of the master the slave stays -1, which callers check. O_NOCTTY keeps the test
// process from taking the pty as its own controlling terminal; InSessionOf does that on purpose,
// in a child.
Pty OpenPty() {
    Pty pty;
    pty.master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (pty.master < 0 || ::grantpt(pty.master) != 0 || ::unlockpt(pty.master) != 0) return pty;
    pty.slave = ::open(::ptsname(pty.master), O_RDWR | O_NOCTTY);
    winsize size{};
    // A new pty reports no rows and columns until it is given a size. 30 by 100 leaves room for
    // the whole 80 x 25 screen.
    size.ws_row = 30;
    size.ws_col = 100;
    ::ioctl(pty.slave, TIOCSWINSZ, &size);
    return pty;
}

// How long a test waits for what is to come: far above the moment it takes on an idle machine.
constexpr int kPatienceMs = 30000;

// Everything the terminal has been sent so far: reads until it has been quiet for a moment. The
// kernel hands a pty's bytes over in the background, late on a loaded machine, so the first of
// them is waited for up to the patience (firstMs; pass quietMs too where nothing should come).
std::string Drain(int master, int quietMs = 20, int firstMs = kPatienceMs) {
    std::string bytes;
    for (;;) {
        pollfd ready{master, POLLIN, 0};
        if (::poll(&ready, 1, bytes.empty() ? firstMs : quietMs) <= 0) return bytes;
        char buffer[4096];
        ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

// The ASSERT needs a function that returns void. When it fails it leaves only Send, and the
// calling test runs on.
void Send(int master, const std::string& bytes) { ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

// Compares the four flag words and the control characters, which is what raw mode alters; line
// speeds are left out.
bool SameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Gives each test a pty of its own and remembers in `found` the modes it had before any console
// touched it. That copy is what suspend, restore, the destructor and the fatal signal handling are
// measured against.
class PtyConsole : public ::testing::Test {
protected:
    // The locale has to be set before a test builds its console, because the drawing test expects
    // box characters to come out as UTF-8. `found` is also read here, while the terminal is still
    // untouched.
    void SetUp() override {
        ::setenv("LC_ALL", "C.UTF-8", 1);
        pty = OpenPty();
        ASSERT_GE(pty.slave, 0);
        ASSERT_EQ(::tcgetattr(pty.slave, &found), 0);
    }
    void TearDown() override {
        ::close(pty.slave);
        ::close(pty.master);
    }
    // Asks through the test's own slave descriptor. The modes belong to the terminal and not to a
    // descriptor, so this sees whatever the console or a child process has set.
    termios modes() const {
        termios now{};
        ::tcgetattr(pty.slave, &now);
        return now;
    }

    Pty pty;
    termios found{};
};

TEST_F(PtyConsole, DrawsCodePage437InColourAndRedrawsOnlyWhatChanged) {
    CursesConsole console(pty.slave, "xterm-256color");
    TextScreen screen;
    screen.setColour(15, 1);
    // The screen holds code page 437 bytes, while the search below is for the UTF-8 form. Finding
    // the box therefore shows that the console translated it back.
    screen.print(platform::Cp437FromUtf8("┌──┐ Norvika"));
    screen.locate(2, 1);
    screen.setColour(12, 0);
    screen.print("red");
    screen.setColour(7, 0);
    // Rows 3 to 25 get 75 or 76 characters each, so that the first frame is large enough for the
    // size comparison with the second one to mean something.
    for (int row = 3; row <= 25; ++row) {
        screen.locate(row, 1);
        screen.print("row " + std::to_string(row) + std::string(70, '.'));
    }
    console.present(screen);
    std::string first = Drain(pty.master);

    std::size_t box = first.find("┌──┐");
    EXPECT_NE(box, std::string::npos);
    // PC colours count blue as 1 and red as 4, curses the other way round. Background 1 thus
    // becomes 40 + 4 = 44, and foreground 12, which is 8 + 4, becomes bright red, 90 + 1 = 91.
    EXPECT_NE(first.find("\x1b[44m"), std::string::npos) << "PC blue 1 is curses blue 4";
    EXPECT_NE(first.find("\x1b[91m"), std::string::npos) << "PC light red 12 is bright red";
    // Drawn on the terminal's own screen, so that the last frame stays when the door ends.
    std::size_t enter = first.rfind("\x1b[?1049h");
    std::size_t leave = first.rfind("\x1b[?1049l");
    // Either the alternate screen was never entered, or it was left again before the box was
    // drawn. The last occurrence of each sequence counts.
    EXPECT_TRUE(enter == std::string::npos || (leave != std::string::npos && enter < leave && leave < box));

    // One changed cell: the X must be sent, the untouched title must not, and the whole update has
    // to stay below a tenth of the first frame.
    screen.locate(1, 30);
    screen.print("X");
    console.present(screen);
    std::string second = Drain(pty.master);
    EXPECT_NE(second.find('X'), std::string::npos);
    EXPECT_EQ(second.find("Norvika"), std::string::npos);
    EXPECT_LT(second.size() * 10, first.size());

    // An unchanged screen sends nothing at all. Both waits are 5 ms, since silence is expected and
    // the default would wait two seconds for a first byte.
    console.present(screen);
    EXPECT_EQ(Drain(pty.master, 5, 5), "");
}

TEST_F(PtyConsole, EightColourTerminalShowsBrightColoursBold) {
    // This terminal type has eight colours, so there is no bright red to select: 12 has to be
    // split into red and the bold attribute.
    CursesConsole console(pty.slave, "xterm");
    TextScreen screen;
    screen.setColour(12, 0);
    screen.print("@");
    console.present(screen);
    std::string sent = Drain(pty.master);
    // Only what was sent before the character can have coloured it. If the @ never came, find
    // gives npos and the whole output is searched.
    std::string before = sent.substr(0, sent.find('@'));
    EXPECT_NE(before.find("\x1b[31m"), std::string::npos) << "PC red 4 is curses red 1";
    // Bold may come as a sequence of its own or as the last parameter of a combined one.
    EXPECT_TRUE(before.find("\x1b[1m") != std::string::npos || before.find(";1m") != std::string::npos) << "bold";
}

// The keys and the presses of trapped keys the console gives within the patience, looking until
// it has given as many as expected.
struct Read {
    std::vector<std::string> keys;
    std::vector<SpecialKey> trapped;
};

Read ReadKeys(CursesConsole& console, std::size_t keys, std::size_t trapped) {
    Read read;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while ((read.keys.size() < keys || read.trapped.size() < trapped) && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{console.waitDescriptor(), POLLIN, 0};
        ::poll(&ready, 1, 10);
        while (auto key = console.takeKey()) read.keys.push_back(*key);
        while (auto key = console.takeTrappedKey()) read.trapped.push_back(*key);
    }
    return read;
}

TEST_F(PtyConsole, ReadsKeysRawAndPutsTheTerminalBackAsFound) {
    {
        // The inner block ends the console's life before the last check, which looks at what its
        // destructor did.
        CursesConsole console(pty.slave, "xterm");
        console.trapKeys({SpecialKey::Function(10)});  // before the terminal is taken
        console.present(TextScreen{});
        Drain(pty.master);
        EXPECT_FALSE(SameModes(modes(), found));
        // Without ICANON a key arrives before Enter is pressed, without ECHO it is not shown, and
        // without ISIG Ctrl-C arrives as byte 3 instead of raising SIGINT.
        EXPECT_EQ(modes().c_lflag & (ICANON | ECHO | ISIG), 0u);

        // Enter, Ctrl-C, Backspace as 127, F10 and the up arrow in one write. F10 is trapped, so
        // four ordinary keys and one trapped key are expected.
        Send(pty.master, "\r\x03\x7f\x1b[21~\x1bOA");
        Read read = ReadKeys(console, 4, 1);
        // 127 comes out as character 8, and the up arrow as a zero byte followed by H, which is
        // 72. The length 2 is needed because the string would otherwise end at the zero byte.
        EXPECT_EQ(read.keys, (std::vector<std::string>{"\r", "\x03", "\b", std::string("\0H", 2)}));
        EXPECT_EQ(read.trapped, std::vector<SpecialKey>{SpecialKey::Function(10)});
    }
    EXPECT_TRUE(SameModes(modes(), found)) << "the destructor restores the terminal";
}

TEST_F(PtyConsole, KeysNotTrappedAreOrdinaryKeysTillTheyAreTrapped) {
    CursesConsole console(pty.slave, "xterm");
    console.present(TextScreen{});
    Drain(pty.master);

    // The literal is split because \x takes every hex digit that follows: c and a would become
    // part of the escape.
    Send(pty.master, "\x1bOQ\x1b" "ca");  // F2 and Alt+c, nothing trapped yet
    Read before = ReadKeys(console, 2, 0);
    // F2 is a zero byte and '<', which is 60. Alt+c gives nothing while it is not trapped, and the
    // a behind it shows that only the Alt key was swallowed.
    EXPECT_EQ(before.keys, (std::vector<std::string>{std::string("\0<", 2), "a"}));
    EXPECT_TRUE(before.trapped.empty());

    // Trapping also works once the terminal is taken. The same bytes now give two trapped keys,
    // and only the a is left as an ordinary key.
    console.trapKeys({SpecialKey::Function(2), SpecialKey::Alt('c')});
    Send(pty.master, "\x1bOQ\x1b" "ca");
    Read after = ReadKeys(console, 1, 2);
    EXPECT_EQ(after.keys, std::vector<std::string>{"a"});
    EXPECT_EQ(after.trapped, (std::vector<SpecialKey>{SpecialKey::Function(2), SpecialKey::Alt('c')}));
}

TEST_F(PtyConsole, AHotKeyReadWhileLookingForAKeyDoesNotLetTheWaitSleep) {
    CursesConsole console(pty.slave, "xterm");
    console.trapKeys({SpecialKey::Function(2)});
    console.present(TextScreen{});
    Drain(pty.master);
    Send(pty.master, "\x1bOQ");  // F2, arriving just before the door looks for an ordinary key
    pollfd ready{console.waitDescriptor(), POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, kPatienceMs), 1);
    EXPECT_FALSE(console.takeKey());
    EXPECT_TRUE(console.trappedKeyWaiting());  // it waits in the console now, not on the terminal
    EXPECT_EQ(console.takeTrappedKey(), SpecialKey::Function(2));
    EXPECT_FALSE(console.trappedKeyWaiting());
}

TEST_F(PtyConsole, SuspendHandsTheTerminalOverAndResumeRedrawsEverything) {
    CursesConsole console(pty.slave, "xterm-256color");
    TextScreen screen;
    screen.print("Norvika");
    console.present(screen);
    Drain(pty.master);

    console.suspend();
    EXPECT_TRUE(SameModes(modes(), found));
    // Throws away what suspending sent, so that the title found below can only have come after the
    // console took the terminal back.
    Drain(pty.master);
    console.resume();
    EXPECT_FALSE(SameModes(modes(), found));
    console.present(screen);
    // The screen has not changed since the first present, which would normally send nothing; after
    // resume it must be drawn in full.
    EXPECT_NE(Drain(pty.master).find("Norvika"), std::string::npos);

    // Unlike suspend, this leaves the console headless: a later present sends nothing.
    console.restore();
    EXPECT_TRUE(SameModes(modes(), found));
    EXPECT_TRUE(console.headless());
    Drain(pty.master);
    console.present(screen);
    EXPECT_EQ(Drain(pty.master, 5, 5), "");
}

TEST_F(PtyConsole, TerminalClosedByTheSysopLeavesTheConsoleHeadless) {
    CursesConsole console(pty.slave, "xterm");
    console.present(TextScreen{});
    Drain(pty.master);
    ::close(pty.master);
    // The master is closed to hang up the slave. /dev/null takes its place so that TearDown still
    // has a valid descriptor to close.
    pty.master = ::open("/dev/null", O_RDONLY);
    // It is the attempt to read a key that discovers the loss; the console is headless afterwards.
    EXPECT_FALSE(console.takeKey());
    EXPECT_TRUE(console.headless());
    EXPECT_EQ(console.waitDescriptor(), -1);  // no descriptor left that would wake every wait
}

// The sysop at the terminal's keyboard: waits for the prompt, types each command and waits for
// what it prints, then leaves the shell. Gives all the terminal was sent. Each wait has a deadline
// far above the few milliseconds it takes, for a loaded machine.
std::string SysopTypes(int master, const std::string& prompt, const std::vector<std::pair<std::string, std::string>>& steps) {
    std::string seen;
    auto waitFor = [&](const std::string& text) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
        while (seen.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline)
            seen += Drain(master, 10, 10);
    };
    waitFor(prompt);
    for (const auto& [typed, printed] : steps) {
        EXPECT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
        waitFor(printed);
    }
    EXPECT_EQ(::write(master, "exit\n", 5), 5);
    return seen;
}

void SetUpSysopsShell() {
    ::setenv("SHELL", "/bin/sh", 1);
    ::setenv("PS1", "sysop> ", 1);
    ::unsetenv("ENV");
}

TEST_F(PtyConsole, ShellRunsInteractivelyOnTheTerminalAndGivesItBack) {
    CursesConsole console(pty.slave, "xterm");
    console.present(TextScreen{});
    Drain(pty.master);
    SetUpSysopsShell();
    struct sigaction interruptBefore {};
    ::sigaction(SIGINT, nullptr, &interruptBefore);

    std::string seen;
    std::thread sysop([&] { seen = SysopTypes(pty.master, "sysop> ", {{"echo $((6*7))\n", "42"}}); });
    platform::InteractiveShell shell(console);
    shell.run();
    sysop.join();

    EXPECT_NE(seen.find("echo $((6*7))"), std::string::npos) << "typed in cooked mode, echoed: " << seen;
    EXPECT_NE(seen.find("42"), std::string::npos);
    EXPECT_FALSE(SameModes(modes(), found)) << "the console has the terminal again";
    struct sigaction interrupt {};
    ::sigaction(SIGINT, nullptr, &interrupt);
    EXPECT_EQ(interrupt.sa_handler, interruptBefore.sa_handler) << "the door's own signal handling is back";
}

// What the kernel says of the shell it is asked from: its process, group, session, controlling
// terminal and that terminal's foreground group (fields 1 and 5 to 8 of /proc/PID/stat).
struct ShellProcess {
    long pid = -1, group = -1, session = -1, terminal = -1, foreground = -1;
};
const std::string kAskTheShell = "echo \"self$((6*7)) $(cut -d' ' -f1,5-8 /proc/$$/stat)\"\n";

ShellProcess ShellsAnswer(const std::string& seen) {
    ShellProcess shell;
    std::size_t answer = seen.find("self42 ");
    if (answer != std::string::npos)
        std::sscanf(seen.c_str() + answer, "self42 %ld %ld %ld %ld %ld", &shell.pid, &shell.group, &shell.session,
                    &shell.terminal, &shell.foreground);
    return shell;
}

// The shell has job control on the console's terminal, whichever terminal the door was started
// from: on a terminal that is not the door's own it leads a session of its own there (else it
// would look to the door's terminal, as a background job there, and be stopped); on the door's
// own controlling terminal it is the foreground job of the door's session.
TEST_F(PtyConsole, ShellHasJobControlOnTheConsolesTerminal) {
    SetUpSysopsShell();
    struct stat device {};
    ASSERT_EQ(::fstat(pty.slave, &device), 0);
    for (bool doorsOwnTerminal : {false, true}) {
        SCOPED_TRACE(doorsOwnTerminal ? "the console's terminal is the door's controlling terminal"
                                      : "the door was started from another terminal, or none");
        auto sysop = [&] {
            return SysopTypes(pty.master, "sysop> ", {{kAskTheShell, "self42 "}, {"echo $((7*8))\n", "56"}});
        };
        pid_t door = ::getpid();
        std::string seen;
        if (doorsOwnTerminal) {
            door = ::fork();
            if (door == 0) {
                ::setsid();
                ::ioctl(pty.slave, TIOCSCTTY, 0);
                CursesConsole console(pty.slave, "xterm");
                console.present(TextScreen{});
                platform::InteractiveShell(console).run();
                ::_exit(0);
            }
            ASSERT_GT(door, 0);
            seen = sysop();
            int status = -1;
            ::waitpid(door, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        } else {
            CursesConsole console(pty.slave, "xterm");
            console.present(TextScreen{});
            Drain(pty.master);
            std::thread atTheKeyboard([&] { seen = sysop(); });
            platform::InteractiveShell(console).run();
            atTheKeyboard.join();
        }

        ShellProcess shell = ShellsAnswer(seen);
        ASSERT_GT(shell.pid, 0) << seen;
        EXPECT_EQ(shell.session, doorsOwnTerminal ? door : shell.pid) << seen;
        EXPECT_EQ(shell.group, shell.pid) << "a job of its own";
        EXPECT_EQ(static_cast<dev_t>(shell.terminal), device.st_rdev) << "its controlling terminal is the console's";
        EXPECT_EQ(shell.foreground, shell.group) << "the foreground job there";
        if (!doorsOwnTerminal) {
            EXPECT_EQ(::tcgetsid(pty.slave), -1) << "the shell's session ended with it and left the terminal free";
        }
    }
}

TEST_F(PtyConsole, FatalSignalPutsTheTerminalBackBeforeTheDoorDies) {
    // The console has to die by a signal, so it lives in a child. abort() runs no destructors,
    // which leaves only the signal handling to put the terminal back.
    pid_t door = ::fork();
    if (door == 0) {
        // Keeps the intended abort from leaving a core file.
        rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        CursesConsole console(pty.slave, "xterm");
        TextScreen screen;
        // Hidden on purpose, so that the cursor being shown again can be seen in the output.
        screen.setCursorVisible(false);
        console.present(screen);
        ::abort();
    }
    int status = 0;
    ::waitpid(door, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << "the signal still takes its course";
    // The parent still holds both ends of the pty, so the modes outlive the child and can be read
    // here.
    EXPECT_TRUE(SameModes(modes(), found));
    std::string sent = Drain(pty.master);
    std::size_t hidden = sent.find("\x1b[?25l");
    EXPECT_NE(hidden, std::string::npos);
    // The search starts at the hiding sequence: a cursor shown only before that would not count.
    EXPECT_NE(sent.find("\x1b[?25h", hidden), std::string::npos) << "cursor shown again";
}

TEST(ConsoleWithoutTerminal, HeadlessWhenToldSoOrTheTerminalIsTheCallersLine) {
    ::setenv("NORVIKA_CONSOLE", "none", 1);
    {
        CursesConsole console(false);
        EXPECT_TRUE(console.headless());
        EXPECT_FALSE(console.takeKey());
        EXPECT_EQ(console.waitDescriptor(), -1);
    }
    ::unsetenv("NORVIKA_CONSOLE");

    // Claims last for the whole process: this terminal stays open so that no later test gets
    // the same device number.
    static const Pty claimed = OpenPty();
    // Once claimed for the caller, a terminal must not be drawn on, even when its descriptor is
    // passed to the console explicitly.
    platform::ClaimForCaller(claimed.slave);
    CursesConsole console(claimed.slave, "xterm");
    EXPECT_TRUE(console.headless());
    EXPECT_EQ(Drain(claimed.master, 5, 5), "");
}

// Runs body in a child that has the pty as its controlling terminal; body's result is the
// child's exit status.
template <typename Body>
int InSessionOf(const Pty& pty, Body body) {
    // A freshly forked child leads no process group, which setsid requires. It leaves through
    // _exit, so that the test framework's exit work is not run a second time.
    pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        ::ioctl(pty.slave, TIOCSCTTY, 0);
        ::setenv("TERM", "xterm", 1);
        ::unsetenv("NORVIKA_CONSOLE");
        ::_exit(body());
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    // 100 stands for a child that did not exit normally; the bodies used here return only 0 or 1,
    // or hand on the same 100.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// In all four situations 0 means the expected outcome. Here that is a console that did take the
// terminal, so the test is the reverse of the others.
int HeadlessAsForegroundJob() { return CursesConsole(false).headless() ? 1 : 0; }

int HeadlessAsBackgroundJob() {
    // Forks again because the child that called setsid leads its session, and a session leader
    // cannot move to another process group.
    pid_t job = ::fork();
    if (job == 0) {
        ::setpgid(0, 0);  // a job of its own, not the terminal's foreground one
        ::_exit(CursesConsole(false).headless() ? 0 : 1);
    }
    int status = -1;
    ::waitpid(job, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

int HeadlessOnTheCallersLine(int slave) {
    // The claim is made in the child and ends with it, so it does not touch the other situations.
    platform::ClaimForCaller(slave);  // stdio is the caller's line and the controlling terminal
    return CursesConsole(false).headless() ? 0 : 1;
}

// A port mapped to stdio, and stdio is the controlling terminal: the caller's, before the line opens.
int HeadlessWhenStdioMayBeTheCallersLine(int slave) {
    ::dup2(slave, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    // True tells the console that stdio may be the caller's line. No claim has been made at this
    // point, so that argument alone has to keep it off the terminal.
    return CursesConsole(true).headless() ? 0 : 1;
}

TEST(ControllingTerminal, TakenOnlyInTheForegroundAndWhenNotTheCallersLine) {
    for (int situation = 0; situation < 4; ++situation) {
        Pty pty = OpenPty();
        ASSERT_GE(pty.slave, 0);
        int status = InSessionOf(pty, [&] {
            if (situation == 0) return HeadlessAsForegroundJob();
            if (situation == 1) return HeadlessAsBackgroundJob();
            if (situation == 2) return HeadlessOnTheCallersLine(pty.slave);
            return HeadlessWhenStdioMayBeTheCallersLine(pty.slave);
        });
        EXPECT_EQ(status, 0) << "situation " << situation;
        std::string drawn = Drain(pty.master, 5, situation > 0 ? 5 : kPatienceMs);
        if (situation > 0) {
            EXPECT_EQ(drawn, "") << "situation " << situation << ": terminal left alone";
        }
        ::close(pty.slave);
        ::close(pty.master);
    }
}

}  // namespace
