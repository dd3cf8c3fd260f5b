// The sysop's hot keys pressed at the door's terminal as xterm sends them: the shell and the status
// bar drawn after it, the return to the BBS, the chat with a caller on the line; a caller whose
// bytes look like those keys, which only the sysop's keyboard may give; and how a call ends while
// the sysop is busy with a key or the caller has stopped reading.
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "e2e/call_files.h"
#include "e2e/caller_line.h"
#include "e2e/caller_title_screen.h"
#include "e2e/pty_terminal.h"
#include "e2e/sysop_steps.h"
#include "e2e/temporary_directory.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kMainMenuPrompt = "Enter Choice >>>";
const std::string kBackFromShell = "Sysop has returned from DOS, You may now continue...";
const std::string kChatBegins = "[Now in Chat Mode]";
const std::string kChatEnds = "[Chat Mode Ended]";

// A shell that leaves its mark in the door's directory and is gone at once: a visit to DOS
// without a sysop at the keyboard.
const std::string kMarkingShell = "#!/bin/sh\necho SHELL-MARKER-$$ > marker.txt\nexit 0\n";

std::string ExecutableScript(const TemporaryDirectory& directory, const std::string& name, const std::string& text) {
    directory.write(name, text);
    std::string path = (directory / name).string();
    chmod(path.c_str(), 0755);
    return path;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// An 80-column row of blanks with texts put in from their columns.
std::string RowOf(std::initializer_list<std::pair<int, std::string>> texts) {
    std::string row(kColumns, ' ');
    for (const auto& [column, text] : texts) row.replace(column - 1, text.size(), text);
    return row;
}

struct NamedKey {
    std::string name;
    std::string bytes;
};

void PrintTo(const NamedKey& key, std::ostream* out) { *out << key.name; }

std::string KeyName(const testing::TestParamInfo<NamedKey>& info) { return info.param.name; }

std::chrono::milliseconds MillisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from);
}

// ---------------------------------------------------------------------------------------------
// Local calls: the sysop alone at the terminal.

class LocalSysopKeys : public testing::Test {
protected:
    void start(const Environment& environment = {}) {
        door.start({"LOCAL"}, environment);
        ASSERT_TRUE(WaitForTitlePrompt(door));
    }

    // The status bar is the last of the frame that curses draws after the shell, below the message.
    bool waitForReturnFromShell() {
        return door.waitFor([&] {
            return Contains(door.screenText(), kBackFromShell) && Contains(door.row(25), "[F2]=User's Stats") &&
                   door.row(24).substr(75, 4) != "    ";
        });
    }

    PtyTerminal door;
};

TEST_F(LocalSysopKeys, AltDRunsTheShellAndComesBackWithTheStatusBar) {
    start({{"SHELL", ExecutableScript(door.directory(), "marking-shell", kMarkingShell)}});
    door.send(kAltD);
    ASSERT_TRUE(waitForReturnFromShell()) << door.screenText();

    EXPECT_EQ(door.directory().read("marker.txt").rfind("SHELL-MARKER-", 0), 0u)
        << "the shell left no mark: " << door.directory().read("marker.txt");

    // The minutes are those of the title screen, or one fewer once a second has passed.
    std::string minutes = door.row(24).substr(75, 4);
    EXPECT_TRUE(minutes == " 998" || minutes == " 997") << "'" << minutes << "'";
    EXPECT_EQ(door.row(24), RowOf({{2, "Sysop"}, {31, "Norvika Door 3.20"}, {60, "(Local)"}, {76, minutes}}));
    EXPECT_EQ(door.row(25), RowOf({{2, "[ALT-D]=Drop to DOS"},
                                   {24, "[F10]=Return to BBS"},
                                   {49, "[F7]=Chat"},
                                   {63, "[F2]=User's Stats"}}));
    for (int row : {24, 25}) {
        for (int column = 1; column <= kColumns; ++column) {
            ASSERT_TRUE(door.hasColours(row, column, 0, 15));
        }
    }

    int message = RowShowing(door, kBackFromShell);
    ASSERT_GT(message, 0) << door.screenText();
    EXPECT_LT(message, 24);
    EXPECT_TRUE(door.hasColours(message, 1, 14, 0));

    // The wait at the title goes on where the shell interrupted it.
    EXPECT_TRUE(Answer(door, "\r", kMainMenuPrompt));
    EXPECT_FALSE(door.ended());
}

TEST_F(LocalSysopKeys, AltDGivesTheSysopAnInteractiveShellUntilExit) {
    start({{"SHELL", "/bin/sh"}, {"PS1", "sysop-shell$ "}, {"ENV", std::nullopt}});
    door.send(kAltD);
    // Typing waits for the shell's own prompt: keys sent earlier would reach the door instead.
    ASSERT_TRUE(door.waitForText("sysop-shell$")) << door.screenText();
    // The hint how to come back stays above the shell's prompt.
    EXPECT_EQ(door.rowTrimmed(1), "                     Type EXIT to return to Norvika Door") << door.screenText();
    EXPECT_EQ(door.rowTrimmed(2), "sysop-shell$") << door.screenText();

    door.send("echo MARK\r");
    ASSERT_TRUE(door.waitFor([&] { return RowShowing(door, "MARK") > 0; })) << door.screenText();
    EXPECT_FALSE(Contains(door.screenText(), kBackFromShell));
    EXPECT_FALSE(door.ended());

    door.send("exit\r");
    ASSERT_TRUE(waitForReturnFromShell()) << door.screenText();
    EXPECT_EQ(RowShowing(door, "MARK"), 0) << "the door's screen is not drawn anew:\n" << door.screenText();
    EXPECT_TRUE(Answer(door, "\r", kMainMenuPrompt));
}

class ReturnToBbsKey : public LocalSysopKeys, public testing::WithParamInterface<NamedKey> {};

TEST_P(ReturnToBbsKey, EndsTheLocalCallInOrderWithoutBulletins) {
    start();
    door.send(GetParam().bytes);
    ASSERT_EQ(door.waitForExit(), 0) << door.screenText();

    int last = RowShowing(door, "Now Returning to BBS");
    ASSERT_GE(last, 4) << door.screenText();
    EXPECT_EQ(door.rowTrimmed(last - 3), std::string(17, ' ') + "Sysop has requested that you return to DOS . . .")
        << door.screenText();
    EXPECT_EQ(door.rowTrimmed(last - 2), "");
    EXPECT_EQ(door.rowTrimmed(last - 1), "Closing Norvika Door");
    for (int row = last + 1; row <= 23; ++row) EXPECT_EQ(door.rowTrimmed(row), "") << "row " << row;
    EXPECT_FALSE(door.directory().exists("NORVIKA.BBS"));
    EXPECT_FALSE(door.directory().exists("NORVIKA.SCR"));
}

INSTANTIATE_TEST_SUITE_P(LocalSysopKeys, ReturnToBbsKey,
                         testing::Values(NamedKey{"F10", kF10}, NamedKey{"AltX", kAltX}), KeyName);

class ChatKeyInLocalCall : public LocalSysopKeys, public testing::WithParamInterface<NamedKey> {};

// Nobody is on the line to chat with: the key is not even held for later.
TEST_P(ChatKeyInLocalCall, DoesNothing) {
    start();
    door.send(GetParam().bytes + "\r");
    ASSERT_TRUE(door.waitForText(kMainMenuPrompt)) << door.screenText();
    EXPECT_FALSE(Contains(door.output(), "Chat Mode"));
    EXPECT_FALSE(door.ended());
}

INSTANTIATE_TEST_SUITE_P(LocalSysopKeys, ChatKeyInLocalCall,
                         testing::Values(NamedKey{"F7", kF7}, NamedKey{"AltC", kAltC}), KeyName);

// ---------------------------------------------------------------------------------------------
// Remote calls: a caller on COM1, which is a pty, and the sysop watching at the terminal.

class RemoteSysopKeys : public testing::Test {
protected:
    void SetUp() override { door.alsoRead(line); }

    void start(const Environment& environment = {}) {
        host.write("DOOR.SYS", DoorSysFile({}));
        host.write("door.cfg", ConfigurationFile("Ember BBS", (host / "DOOR.SYS").string()));
        Environment variables = environment;
        variables["NORVIKA_COM1"] = line.devicePath();
        door.start({(host / "door.cfg").string()}, variables);
        ASSERT_TRUE(door.waitFor([&] { return line.received().size() >= kCallerPromptEnd.size() &&
                                              line.received().ends_with(kCallerPromptEnd); }))
            << failure();
        ASSERT_TRUE(WaitForTitlePrompt(door));
    }

    // What the caller has received since `from`, once it holds `text`.
    bool waitForCaller(const std::string& text, std::size_t from = 0) {
        return door.waitFor([&] { return line.received().find(text, from) != std::string::npos; });
    }

    std::string failure() {
        return "caller received:\n" + Visible(line.received()) + "\nsysop's screen:\n" + door.screenText();
    }

    CallerLine line;
    TemporaryDirectory host;
    PtyTerminal door;
};

// What ends a call from outside while the sysop is busy: the caller or the host.
struct OutsideEnding {
    std::string name;
    std::function<void(CallerLine& line, PtyTerminal& door)> act;
};

void PrintTo(const OutsideEnding& ending, std::ostream* out) { *out << ending.name; }

std::string EndingName(const testing::TestParamInfo<OutsideEnding>& info) { return info.param.name; }

class EndingDuringStatistics : public RemoteSysopKeys, public testing::WithParamInterface<OutsideEnding> {};

// The statistics wait for the sysop's key, but not past the end of the call.
TEST_P(EndingDuringStatistics, EndsTheCallWithinASecondWithoutTheSysopsKey) {
    start();
    ASSERT_TRUE(ShowStatistics(door)) << failure();
    auto endedFromOutsideAt = Clock::now();
    GetParam().act(line, door);
    ASSERT_EQ(door.waitForExit(), 0) << failure();
    auto took = MillisecondsBetween(endedFromOutsideAt, *door.endedAt());
    EXPECT_LT(took, kPromptly) << "the door ended " << took.count() << " ms later";
}

INSTANTIATE_TEST_SUITE_P(
    RemoteSysopKeys, EndingDuringStatistics,
    testing::Values(OutsideEnding{"CallerHangsUp", [](CallerLine& line, PtyTerminal&) { line.hangUp(); }},
                    OutsideEnding{"Sighup", [](CallerLine&, PtyTerminal& door) { door.signal(SIGHUP); }},
                    OutsideEnding{"Sigterm", [](CallerLine&, PtyTerminal& door) { door.signal(SIGTERM); }}),
    EndingName);

// The shell is the sysop's until they leave it: the host's SIGTERM waits for that, and then the
// call ends at once, without the words of a return.
TEST_F(RemoteSysopKeys, SigtermInTheShellLeavesTheShellAloneAndEndsTheCallWhenItExits) {
    start({{"SHELL", "/bin/sh"}, {"PS1", "sysop-shell$ "}, {"ENV", std::nullopt}});
    ASSERT_TRUE(DropToShell(door, "sysop-shell$")) << failure();
    door.signal(SIGTERM);
    door.send("echo MARK\r");
    ASSERT_TRUE(door.waitFor([&] { return RowShowing(door, "MARK") > 0; })) << failure();
    EXPECT_FALSE(door.ended());

    auto leftAt = Clock::now();
    door.send("exit\r");
    ASSERT_EQ(door.waitForExit(), 0) << failure();
    auto took = MillisecondsBetween(leftAt, *door.endedAt());
    EXPECT_LT(took, kPromptly) << "the door ended " << took.count() << " ms after the shell";
    EXPECT_FALSE(Contains(line.received(), kBackFromShell)) << failure();
    EXPECT_FALSE(Contains(door.output(), kBackFromShell)) << failure();
}

// The caller stops reading and the door's output piles up in the line until it takes no more: the
// sysop's key still sends the caller back, at once, and the call ends as the sysop asked.
class ReturnToBbsKeyOnAStalledLine : public RemoteSysopKeys, public testing::WithParamInterface<NamedKey> {
protected:
    // Until the line has held the same unread bytes for a while: the door's writes wait.
    bool waitUntilTheLineTakesNoMore() {
        int unread = -1;
        Clock::time_point unchangedSince = Clock::now();
        return door.waitFor([&] {
            int now = line.unread();
            if (now != unread) {
                unread = now;
                unchangedSince = Clock::now();
            }
            return unread > 0 && Clock::now() - unchangedSince >= 200ms;
        });
    }
};

TEST_P(ReturnToBbsKeyOnAStalledLine, EndsTheCallWithinAMomentAsTheSysopAsked) {
    start();
    line.stopReading();
    // Enter at the title, then answers the main menu does not know: each one draws it again.
    std::string typeAhead = "\r";
    for (int i = 0; i < 100; ++i) typeAhead += "x\r";
    line.send(typeAhead);
    ASSERT_TRUE(waitUntilTheLineTakesNoMore()) << failure();

    auto pressedAt = Clock::now();
    door.send(GetParam().bytes);
    ASSERT_EQ(door.waitForExit(), 0) << failure();
    auto took = MillisecondsBetween(pressedAt, *door.endedAt());
    EXPECT_LT(took, kPromptly) << "the door ended " << took.count() << " ms after the key";
    EXPECT_GT(RowShowing(door, std::string(14, ' ') + "Sysop has requested that you return to Ember BBS . . ."), 0)
        << failure();
    EXPECT_GT(RowShowing(door, "Now Returning to BBS"), 0) << failure();
    EXPECT_FALSE(Contains(door.screenText(), "Carrier Dropped")) << failure();
}

INSTANTIATE_TEST_SUITE_P(RemoteSysopKeys, ReturnToBbsKeyOnAStalledLine,
                         testing::Values(NamedKey{"F10", kF10}, NamedKey{"AltX", kAltX}), KeyName);

class ChatKey : public RemoteSysopKeys, public testing::WithParamInterface<NamedKey> {};

TEST_P(ChatKey, PassesLinesBothWaysUntilTheCallersEscAndTheCallGoesOn) {
    start();
    door.send(GetParam().bytes);
    ASSERT_TRUE(waitForCaller("Hello, JANE CALLER")) << failure();
    EXPECT_TRUE(Contains(line.received(), kChatBegins)) << failure();
    ASSERT_TRUE(door.waitForText("Hello, JANE CALLER")) << failure();
    EXPECT_TRUE(Contains(door.screenText(), kChatBegins)) << failure();
    EXPECT_TRUE(Contains(door.screenText(), "Sysop, press ESC to exit.")) << failure();
    EXPECT_FALSE(Contains(line.received(), "Sysop, press")) << "the console's line reached the caller";

    // The caller's Enter comes back as CR LF and starts a new row on the sysop's screen.
    std::size_t before = line.received().size();
    line.send("hi\r");
    ASSERT_TRUE(door.waitFor([&] { return line.received().size() >= before + 4 && RowShowing(door, "hi") > 0; }))
        << failure();
    EXPECT_EQ(line.received().substr(before), "hi\r\n");
    int callersRow = RowShowing(door, "hi");
    EXPECT_TRUE(door.hasColours(callersRow, 1, 11, 0));

    before = line.received().size();
    door.send("yo\r");
    ASSERT_TRUE(door.waitFor([&] { return line.received().size() >= before + 4 && RowShowing(door, "yo") > 0; }))
        << failure();
    EXPECT_EQ(line.received().substr(before), "yo\r\n");
    EXPECT_EQ(RowShowing(door, "yo"), callersRow + 1) << failure();

    before = line.received().size();
    line.send("\x1b");
    ASSERT_TRUE(waitForCaller(kChatEnds, before)) << failure();
    ASSERT_TRUE(door.waitForText(kChatEnds)) << failure();

    // The title's wait that the chat interrupted takes the caller's Enter.
    before = line.received().size();
    line.send("\r");
    ASSERT_TRUE(waitForCaller(kMainMenuPrompt, before)) << failure();
    EXPECT_TRUE(door.waitForText(kMainMenuPrompt)) << failure();
    EXPECT_FALSE(door.ended());
}

INSTANTIATE_TEST_SUITE_P(RemoteSysopKeys, ChatKey,
                         testing::Values(NamedKey{"F7", kF7}, NamedKey{"AltC", kAltC}), KeyName);

// F10 while the caller is half-way through a menu answer: the call ends at the next turn of the
// wait, the request reaching the caller in colour, and the bulletins are not written.
TEST_F(RemoteSysopKeys, ReturnToBbsWhileTheCallerTypesEndsTheCallWithoutBulletins) {
    start();
    line.send("\r");
    ASSERT_TRUE(waitForCaller(kMainMenuPrompt)) << failure();
    std::size_t before = line.received().size();
    line.send("v");
    ASSERT_TRUE(waitForCaller("v", before)) << failure();

    door.send(kF10);
    ASSERT_EQ(door.waitForExit(), 0) << failure();
    const std::string request =
        "\x1b[1;33;40m" + std::string(14, ' ') + "Sysop \x1b[1;31;40mhas requested that you \x1b[1;37;40mreturn "
        "\x1b[1;31;40mto \x1b[1;33;40mEmber BBS\x1b[1;33;40m . . .\r\n\r\n"
        "\x1b[1;36;40mClosing \x1b[1;33;40mNorvika Door\r\n\x1b[1;32;40mNow Returning to BBS\r\n";
    EXPECT_TRUE(line.received().ends_with(request)) << failure();
    // The configuration names them in the door's directory.
    EXPECT_FALSE(door.directory().exists("BULLETIN.TXT"));
    EXPECT_FALSE(door.directory().exists("BULLETIN.ANS"));
}

// The caller's bytes are the caller's: an escape sequence from the line is never a key of the
// sysop's keyboard, however much it looks like one.
class CallerBytesLikeAHotKey : public RemoteSysopKeys, public testing::WithParamInterface<NamedKey> {};

TEST_P(CallerBytesLikeAHotKey, StartNoHandler) {
    start({{"SHELL", ExecutableScript(door.directory(), "marking-shell", kMarkingShell)}});
    line.send(GetParam().bytes);
    line.send("\r");
    ASSERT_TRUE(waitForCaller(kMainMenuPrompt)) << failure();
    ASSERT_TRUE(door.waitForText(kMainMenuPrompt)) << failure();
    EXPECT_FALSE(door.directory().exists("marker.txt")) << "a shell ran";
    for (const char* handlerText :
         {"Sysop has", "Chat Mode", "Please wait while the sysop", "Displaying user statistics"}) {
        EXPECT_FALSE(Contains(line.received(), handlerText)) << handlerText << "\n" << failure();
        EXPECT_FALSE(Contains(door.output(), handlerText)) << handlerText << "\n" << failure();
    }
    EXPECT_FALSE(door.ended());
}

INSTANTIATE_TEST_SUITE_P(RemoteSysopKeys, CallerBytesLikeAHotKey,
                         testing::Values(NamedKey{"AltD", kAltD}, NamedKey{"AltShiftD", "\x1b" "D"},
                                         NamedKey{"F10", kF10}, NamedKey{"AltX", kAltX}, NamedKey{"F7", kF7},
                                         NamedKey{"F2", kF2}, NamedKey{"AltS", "\x1b" "s"}),
                         KeyName);

}  // namespace
}  // namespace e2e
