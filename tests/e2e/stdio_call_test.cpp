// The door run as a Linux BBS host runs a native door: the caller's pty, in cooked mode with echo on,
// as standard input and output, no controlling terminal, and the host's own DOOR.SYS as it wrote it.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "e2e/call_files.h"
#include "e2e/caller_line.h"
#include "e2e/caller_title_screen.h"
#include "e2e/line_modes.h"
#include "e2e/stdio_door.h"
#include "e2e/temporary_directory.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

const std::string kWwivDoorSys = "wwiv/door.sys";
constexpr int kPasswordLine = 14;
constexpr int kMinutesLine = 19;

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class StdioCall : public testing::Test {
protected:
    void SetUp() override {
        foundModes = line.modes();
    }

    void start(const std::string& doorSys) {
        host.write("door.sys", doorSys);
        host.write("door.cfg", ConfigurationFile("WWIV BBS", (host / "door.sys").string()));
        door.start({(host / "door.cfg").string()}, {{"NORVIKA_COM1", "stdio"}});
    }

    bool waitForTitle() {
        return door.waitFor([&] { return EndsWith(line.received(), kCallerPromptEnd) || door.ended(); }) &&
               !door.ended();
    }

    std::string failure() const { return door.report(); }

    CallerLine line;
    TemporaryDirectory host;
    StdioDoor door{line};
    termios foundModes{};
};

TEST_F(StdioCall, TheHostsOwnDropFileBringsTheTitleScreenInColourOnARawLine) {
    start(SharedDropFile(kWwivDoorSys));
    ASSERT_TRUE(waitForTitle()) << failure();
    // Output still processed by the host's cooked pty would turn each CR LF into CR CR LF.
    EXPECT_TRUE(IsCallerTitleScreen(line.received(), true));
    EXPECT_TRUE(IsRawEightBitLine(line.modes()));
}

TEST_F(StdioCall, TheCallersEnterArrivesAsCarriageReturn) {
    start(SharedDropFile(kWwivDoorSys));
    ASSERT_TRUE(waitForTitle()) << failure();
    std::size_t title = line.received().size();
    line.send("\r");
    // The answer's line end comes back first, then whatever screen follows the title: more than an echo
    // of the host's cooked pty would give.
    ASSERT_TRUE(door.waitFor([&] { return line.received().size() > title + 2 || door.ended(); })) << failure();
    EXPECT_EQ(line.received().substr(title, 2), "\r\n") << failure();
    EXPECT_GT(line.received().size(), title + 2) << failure();
}

TEST_F(StdioCall, HangingUpEndsTheCallWithinASecond) {
    start(SharedDropFile(kWwivDoorSys));
    ASSERT_TRUE(waitForTitle()) << failure();
    auto hungUpAt = std::chrono::steady_clock::now();
    line.hangUp();
    ASSERT_EQ(door.waitForExit(), 0) << failure();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(*door.endedAt() - hungUpAt);
    EXPECT_LT(took, kPromptly) << "the door ended " << took.count() << " ms after the hang-up";
}

TEST_F(StdioCall, LeavesTheHostsPtyInTheModesItFound) {
    start(WithLine(SharedDropFile(kWwivDoorSys), kMinutesLine, "0"));
    ASSERT_EQ(door.waitForExit(), 0) << failure();
    EXPECT_EQ(line.received(), "\x1b[2J\x1b[H\r\nTIME LIMIT EXCEEDED!\r");
    EXPECT_TRUE(AreRestoredModes(foundModes, line.modes()));
}

TEST_F(StdioCall, NeverShowsOrWritesTheCallersPassword) {
    const std::string password = "Qx7Swordfish";
    start(WithLine(SharedDropFile(kWwivDoorSys), kPasswordLine, password));
    ASSERT_TRUE(waitForTitle()) << failure();
    line.send("\r");
    door.waitFor([&] { return door.ended(); }, 500ms);
    line.hangUp();
    door.waitForExit();
    EXPECT_EQ(line.received().find(password), std::string::npos);
    EXPECT_EQ(door.errorOutput().find(password), std::string::npos);
    for (const auto& name : door.directory().files())
        EXPECT_EQ(door.directory().read(name).find(password), std::string::npos) << name;
}

}  // namespace
}  // namespace e2e
