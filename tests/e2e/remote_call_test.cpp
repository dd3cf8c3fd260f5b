// A caller on COM1, which is a pty: what the caller receives, and how the call ends when the caller
// hangs up or the host signals the door, while the sysop watches on a terminal of their own.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "e2e/call_files.h"
#include "e2e/caller_line.h"
#include "e2e/caller_title_screen.h"
#include "e2e/line_modes.h"
#include "e2e/pty_terminal.h"
#include "e2e/sysop_steps.h"
#include "e2e/temporary_directory.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class RemoteCall : public testing::Test {
protected:
    void SetUp() override {
        door.alsoRead(line);
        foundModes = line.modes();
    }

    // The host's files live apart from the door's working directory, as a BBS host keeps them.
    void start(const DoorSysCall& call = {}, const std::string& returnToName = "Ember BBS",
               const Environment& environment = {}) {
        host.write("DOOR.SYS", DoorSysFile(call));
        host.write("door.cfg", ConfigurationFile(returnToName, (host / "DOOR.SYS").string()));
        Environment variables = environment;
        variables["NORVIKA_COM1"] = line.devicePath();
        door.start({(host / "door.cfg").string()}, variables);
    }

    // Waits until the caller has the whole title screen; false when the door ended first.
    bool waitForTitle() {
        return door.waitFor([&] { return EndsWith(line.received(), kCallerPromptEnd) || door.ended(); }) &&
               !door.ended();
    }

    std::string failure() { return "caller received:\n" + Visible(line.received()) + "\nsysop's screen:\n" +
                                   door.screenText() + "door.ERR: " + door.directory().read("door.ERR"); }

    CallerLine line;
    TemporaryDirectory host;
    PtyTerminal door;
    termios foundModes{};
};

struct GraphicsCase {
    std::string graphicsLine;
    bool colour;
};

void PrintTo(const GraphicsCase& graphics, std::ostream* out) { *out << "graphics line " << graphics.graphicsLine; }

class CallerTitleScreen : public RemoteCall, public testing::WithParamInterface<GraphicsCase> {};

TEST_P(CallerTitleScreen, ReachesTheCallerPieceByPieceWithCrLfLineEnds) {
    DoorSysCall call;
    call.graphics = GetParam().graphicsLine;
    start(call);
    ASSERT_TRUE(waitForTitle()) << failure();
    EXPECT_TRUE(IsCallerTitleScreen(line.received(), GetParam().colour));
    if (!GetParam().colour) {
        EXPECT_EQ(line.received().find('\x1b'), std::string::npos);
    }
    EXPECT_TRUE(IsRawEightBitLine(line.modes()));
}

INSTANTIATE_TEST_SUITE_P(RemoteCall, CallerTitleScreen,
                         testing::Values(GraphicsCase{"GR", true}, GraphicsCase{"NG", false},
                                         GraphicsCase{"gr", false}));

TEST_F(RemoteCall, CallersEnterLeadsOnFromTheTitle) {
    start();
    ASSERT_TRUE(waitForTitle()) << failure();
    std::size_t title = line.received().size();
    line.send("\r");
    ASSERT_TRUE(door.waitFor([&] { return line.received().size() > title || door.ended(); })) << failure();
    // Until there is a main menu, Enter ends the call in order; once there is, the menu follows the title.
    std::string closing = "\x1b[1;36;40mClosing \x1b[1;33;40mNorvika Door\r\n\x1b[1;32;40mNow Returning to BBS\r\n";
    door.waitFor([&] { return EndsWith(line.received(), closing) || door.ended(); }, 500ms);
    if (line.received().find("Now Returning") != std::string::npos) {
        EXPECT_TRUE(EndsWith(line.received(), closing)) << failure();
        EXPECT_EQ(door.waitForExit(), 0) << failure();
        EXPECT_TRUE(AreRestoredModes(foundModes, line.modes()));
    } else {
        EXPECT_FALSE(door.ended()) << failure();
    }
}

TEST_F(RemoteCall, HangingUpEndsTheCallWithinASecond) {
    start();
    ASSERT_TRUE(waitForTitle()) << failure();
    auto hungUpAt = std::chrono::steady_clock::now();
    line.hangUp();
    ASSERT_EQ(door.waitForExit(), 0) << failure();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(*door.endedAt() - hungUpAt);
    EXPECT_LT(took, kPromptly) << "the door ended " << took.count() << " ms after the hang-up";
}

class CarrierScreen : public RemoteCall, public testing::WithParamInterface<std::string> {};

TEST_P(CarrierScreen, TellsTheSysopCentredOnRowFiveInLightRed) {
    const std::string& name = GetParam();
    start({}, name);
    ASSERT_TRUE(waitForTitle()) << failure();
    line.hangUp();
    ASSERT_EQ(door.waitForExit(), 0) << failure();
    std::string message = "Carrier Dropped - Returning to " + name;
    int column = (51 - static_cast<int>(name.size())) / 2;
    EXPECT_EQ(door.rowTrimmed(5), std::string(column - 1, ' ') + message);
    EXPECT_TRUE(door.hasColours(5, column, 12, 0));
    for (int row = 1; row <= kRows; ++row) {
        if (row != 5) {
            EXPECT_EQ(door.rowTrimmed(row), "") << "row " << row;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RemoteCall, CarrierScreen, testing::Values("Sky", "Moonlit Harbor BBS"));

// The caller's minutes are gone at the first line end: an ending that needs no answer from anyone.
TEST_F(RemoteCall, LeavesTheLineInTheModesItFound) {
    DoorSysCall call;
    call.minutes = "0";
    start(call);
    ASSERT_EQ(door.waitForExit(), 0) << failure();
    EXPECT_EQ(line.received(), "\x1b[2J\x1b[H\r\nTIME LIMIT EXCEEDED!\r");
    EXPECT_TRUE(AreRestoredModes(foundModes, line.modes()));
}

struct HostSignal {
    std::string name;
    int number;
    int exitStatus;  // a death by the signal is 128 plus its number
};

void PrintTo(const HostSignal& signal, std::ostream* out) { *out << signal.name; }

std::string SignalName(const testing::TestParamInfo<HostSignal>& info) { return info.param.name; }

class SignalFromTheHost : public RemoteCall, public testing::WithParamInterface<HostSignal> {};

// SIGINT and SIGQUIT end the call in order, as SIGTERM does; the others still kill the door, but
// only once both terminals are back as the door found them.
TEST_P(SignalFromTheHost, LeavesTheConsoleAndTheCallersLineInTheModesFound) {
    // In the sanitizer build AddressSanitizer would take SIGSEGV for its own report and exit: the
    // signal is left to the door, as in the door that is shipped.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    start({}, "Ember BBS",
          {{"ASAN_OPTIONS", std::string(sanitizer != nullptr ? sanitizer : "") + ":handle_segv=0"}});
    ASSERT_TRUE(waitForTitle()) << failure();
    ASSERT_TRUE(WaitForTitlePrompt(door));
    ASSERT_TRUE(IsRawEightBitLine(line.modes()));
    ASSERT_FALSE(door.modes().c_lflag & (ICANON | ECHO)) << "the console is not in raw mode";

    auto signalledAt = std::chrono::steady_clock::now();
    door.signal(GetParam().number);
    ASSERT_EQ(door.waitForExit(), GetParam().exitStatus) << failure();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(*door.endedAt() - signalledAt);
    EXPECT_LT(took, kPromptly) << "the door ended " << took.count() << " ms after the signal";
    EXPECT_TRUE(AreSameModes(door.foundModes(), door.modes())) << "the sysop's terminal";
    EXPECT_TRUE(AreSameModes(foundModes, line.modes())) << "the caller's line";
}

INSTANTIATE_TEST_SUITE_P(RemoteCall, SignalFromTheHost,
                         testing::Values(HostSignal{"SIGINT", SIGINT, 0}, HostSignal{"SIGQUIT", SIGQUIT, 0},
                                         HostSignal{"SIGUSR1", SIGUSR1, 128 + SIGUSR1},
                                         HostSignal{"SIGALRM", SIGALRM, 128 + SIGALRM},
                                         HostSignal{"SIGXCPU", SIGXCPU, 128 + SIGXCPU},
                                         HostSignal{"SIGSEGV", SIGSEGV, 128 + SIGSEGV}),
                         SignalName);

TEST_F(RemoteCall, NeverShowsOrWritesTheCallersPassword) {
    DoorSysCall call;
    call.password = "Qx7Swordfish";
    start(call);
    ASSERT_TRUE(waitForTitle()) << failure();
    // The statistics are the sysop's one screen of drop-file lines.
    ASSERT_TRUE(ShowStatistics(door)) << failure();
    EXPECT_NE(door.screenText().find("Displaying user statistics for Jane Caller"), std::string::npos) << failure();
    door.send(" ");
    line.send("\r");
    door.waitFor([&] { return door.ended(); }, 500ms);
    line.hangUp();
    door.waitForExit();
    EXPECT_EQ(line.received().find(call.password), std::string::npos);
    EXPECT_EQ(door.output().find(call.password), std::string::npos);
    for (const auto& name : door.directory().files())
        EXPECT_EQ(door.directory().read(name).find(call.password), std::string::npos) << name;
}

}  // namespace
}  // namespace e2e
