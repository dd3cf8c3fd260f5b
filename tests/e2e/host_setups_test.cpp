// The set-ups of examples/ as each host runs them: the host's door script started the host's way,
// with the drop file as that host writes it and the caller's line as that host gives it, through
// the title, the main menu and Q.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/call_files.h"
#include "e2e/caller_line.h"
#include "e2e/caller_title_screen.h"
#include "e2e/socket_host.h"
#include "e2e/stdio_door.h"
#include "e2e/telnet_caller.h"
#include "e2e/temporary_directory.h"

namespace e2e {
namespace {

const std::string kTitleEnd = " to continue <--\r\n";
const std::string kMainMenuPrompt = "     Enter Choice >>>";
const std::string kFarewell = "Now Returning to BBS";

std::string Script(const std::string& host) { return std::string(DOOR_EXAMPLES_DIR) + "/" + host + "/norvika.sh"; }

bool Contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

struct StdioHost {
    const char* name;
    std::string dropFixture;  // as the host wrote it, below tests/fixtures/dropfiles
    std::string dropName;     // the name the host gives it
};

void PrintTo(const StdioHost& host, std::ostream* out) { *out << host.name; }

class StdioHostSetUp : public testing::TestWithParam<StdioHost> {};

TEST_P(StdioHostSetUp, ServesTheCallerOnStandardInputAndOutput) {
    const StdioHost& setUp = GetParam();
    CallerLine line;
    TemporaryDirectory host;
    StdioDoor door{line};
    host.write(setUp.dropName, SharedDropFile(setUp.dropFixture));
    door.start({Script(setUp.name), "1", (host / setUp.dropName).string()},
               {{"NORVIKA_DIR", door.directory().path().string()}, {"NORVIKA_DOOR", DOOR_EXECUTABLE}}, "/bin/sh");
    auto shows = [&](const std::string& text) {
        return door.waitFor([&] { return Contains(line.received(), text) || door.ended(); }) && !door.ended();
    };
    auto failure = [&] { return Visible(line.received()) + "\n" + door.errorOutput() + door.directory().read("door.ERR"); };
    ASSERT_TRUE(shows(kTitleEnd)) << failure();
    EXPECT_TRUE(IsCallerTitleScreen(line.received(), true));
    line.send("\r");
    ASSERT_TRUE(shows(kMainMenuPrompt)) << failure();
    line.send("Q\r");
    ASSERT_TRUE(door.waitFor([&] { return Contains(line.received(), kFarewell) || door.ended(); })) << failure();
    EXPECT_EQ(door.waitForExit(), 0) << failure();
    EXPECT_TRUE(door.directory().exists("norvika.txt"));
    EXPECT_TRUE(door.directory().exists("norvika.ans"));
}

INSTANTIATE_TEST_SUITE_P(Examples, StdioHostSetUp,
                         testing::Values(StdioHost{"wwiv", "wwiv/door.sys", "door.sys"},
                                         StdioHost{"synchronet", "synchronet/door32.sys", "DOOR32.SYS"},
                                         StdioHost{"enigma", "enigma/door32.sys", "door32.sys"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ENiGMA's second menu entry, for UTF-8 terminals: the env block sets the caller's character set.
TEST(EnigmaSetUp, TheUtf8EntryGivesTheCallerUtf8) {
    CallerLine line;
    TemporaryDirectory host;
    StdioDoor door{line};
    host.write("door32.sys", SharedDropFile("enigma/door32.sys"));
    door.start({Script("enigma"), "1", (host / "door32.sys").string()},
               {{"NORVIKA_DIR", door.directory().path().string()},
                {"NORVIKA_DOOR", DOOR_EXECUTABLE},
                {"NORVIKA_CALLER_CHARSET", "utf-8"}},
               "/bin/sh");
    ASSERT_TRUE(door.waitFor([&] { return Contains(line.received(), kTitleEnd) || door.ended(); }));
    EXPECT_TRUE(Contains(line.received(), std::string(12, ' ') + "\xe2\x94\x80\xe2\x94\x80"));  // the rule, ─
    EXPECT_FALSE(Contains(line.received(), "\xc4"));
    line.hangUp();
    EXPECT_EQ(door.waitForExit(), 0);
}

struct SocketHostCase {
    const char* name;
    std::string dropDirectory;   // where the host writes door32.sys, below its own directory
    std::string directoryVariable;  // the script's setting for the host's directory
    bool socketArgument;  // the host passes the socket as the command's second argument
};

void PrintTo(const SocketHostCase& host, std::ostream* out) { *out << host.name; }

class SocketHostSetUp : public testing::TestWithParam<SocketHostCase> {};

TEST_P(SocketHostSetUp, ServesTheTelnetCallerOnTheSocketItHandsOver) {
    const SocketHostCase& setUp = GetParam();
    SocketHost host;
    TelnetCaller caller(host.port());
    host.acceptCaller();
    std::string handle = std::to_string(host.callerDescriptor());
    std::filesystem::create_directories(host.files() / setUp.dropDirectory);
    host.files().write(setUp.dropDirectory + "/door32.sys",
                       WithLine(SharedDropFile(std::string(setUp.name) + "/door32.sys"), 2, handle));
    std::vector<std::string> arguments = {Script(setUp.name), "1"};
    if (setUp.socketArgument) arguments.push_back(handle);
    host.startProgram("/bin/sh", arguments,
                      {{"NORVIKA_DIR", host.directory().path().string()},
                       {"NORVIKA_DOOR", DOOR_EXECUTABLE},
                       {setUp.directoryVariable, host.files().path().string()}});
    auto shows = [&](const std::string& text) {
        return host.waitFor(caller, [&] { return Contains(caller.received(), text) || host.ended(); }) && !host.ended();
    };
    auto failure = [&] {
        return Visible(caller.received()) + "\n" + host.errorOutput() + host.directory().read("door.ERR");
    };
    ASSERT_TRUE(shows(kTitleEnd)) << failure();
    EXPECT_TRUE(IsCallerTitleScreen(caller.received(), true));
    EXPECT_FALSE(host.doorHolds(host.listeningDescriptor()));
    caller.send(std::string("\r") + telnet::kNul);
    ASSERT_TRUE(shows(kMainMenuPrompt)) << failure();
    caller.send("Q\r\n");
    ASSERT_TRUE(host.waitFor(caller, [&] { return Contains(caller.received(), kFarewell) || host.ended(); }))
        << failure();
    EXPECT_EQ(host.waitForExit(caller), 0) << failure();
    EXPECT_TRUE(host.directory().exists("norvika.txt"));
    EXPECT_TRUE(host.directory().exists("norvika.ans"));
}

INSTANTIATE_TEST_SUITE_P(Examples, SocketHostSetUp,
                         testing::Values(SocketHostCase{"mystic", "temp1", "MYSTIC_DIR", false},
                                         SocketHostCase{"talisman", "node1", "TALISMAN_DIR", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
