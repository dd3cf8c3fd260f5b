// DOOR32.SYS as today's hosts write it, the caller's line it names, and what it must not do when
// it is damaged.
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "support/door_harness.h"

namespace {

using testing_support::DoorHarness;

// The eleven lines of DOOR32.SYS, the given ones replaced, ended by `eol`; `count` cuts it short.
std::string Door32(const std::map<int, std::string>& lines = {}, int count = 11, const std::string& eol = "\r\n") {
    const std::vector<std::string> standard = {"2", "7", "38400", "Test Host 1.0", "12", "Jane Caller", "Janey",
                                               "20", "45", "1", "3"};
    std::string text;
    for (int n = 1; n <= count; ++n) {
        // Lines count from 1, the vector from 0. A count above 11 would read past the standard
        // lines unless the map supplies the extra ones.
        auto found = lines.find(n);
        text += (found != lines.end() ? found->second : standard[static_cast<std::size_t>(n - 1)]) + eol;
    }
    return text;
}

// Reads in binary so that the host's own line ends survive. A file that cannot be opened gives an
// empty string, which the caller has to check.
std::string HostFile(const std::string& host) {
    std::ifstream in(std::string(NORVIKA_SOURCE_DIR) + "/tests/fixtures/dropfiles/" + host + "/door32.sys",
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The defaults describe the standard remote call with its socket handed over, so a case names only
// what differs. Designated initialisers must follow the order of the fields, so moving a field
// means reordering the cases.
struct Door32Case {
    const char* name;
    std::string dropFile;
    std::string hostType = "DOOR32";
    std::vector<int> inherited = {7};  // what the host handed over
    bool comIsStdio = false;
    std::string lockedSpeed = "NONE";
    // what start-up makes of it
    bool local = false;
    std::optional<int> handedOver = 7;  // the descriptor the line was opened on; none: the port's line
    std::string portText = "COM1:38400,N,8,1";
    std::string userName = "Jane Caller";
    std::string baud = "38400";
    int node = 3;
    bool colour = true;
    // The one descriptor start-up spares when it closes what the host left open; -1 spares none.
    int keptOpen = 7;
};

std::vector<Door32Case> Cases() {
    std::vector<Door32Case> cases;
    cases.push_back({.name = "TelnetSocketHandedOver", .dropFile = Door32()});
    cases.push_back({.name = "SerialDeviceHandedOver", .dropFile = Door32({{1, "1"}})});
    cases.push_back({.name = "LayoutNamedInLowerCase", .dropFile = Door32(), .hostType = "door32"});
    cases.push_back({.name = "LineFeedsAloneAndBlanksAroundNumbers", .dropFile = Door32({{1, " 2 "}, {2, " 7"}}, 11, "\n")});
    // Handle -1 means the host passed none, so nothing is spared and the line comes from the
    // configured port.
    cases.push_back({.name = "NoHandleTakesThePortsLine", .dropFile = Door32({{2, "-1"}}), .handedOver = std::nullopt,
                     .keptOpen = -1});
    // 99999 is a valid number but is not among the inherited descriptors. It is still the one
    // named to be spared, while the line is opened from the port.
    cases.push_back({.name = "AHandleTheDoorDidNotInheritTakesThePortsLine", .dropFile = Door32({{2, "99999"}}),
                     .handedOver = std::nullopt, .keptOpen = 99999});
    // This number does not fit a descriptor at all and is treated as no handle, not as an error,
    // unlike a handle made of letters.
    cases.push_back({.name = "AHandleBeyondAnyDescriptorTakesThePortsLine",
                     .dropFile = Door32({{2, "123456789012345"}}), .handedOver = std::nullopt, .keptOpen = -1});
    // Comm type 0 is a local call: no port, no handed-over line and no colour codes for a caller,
    // even though the file still names handle 7.
    cases.push_back({.name = "LocalCall", .dropFile = Door32({{1, "0"}}), .local = true, .handedOver = std::nullopt,
                     .portText = "", .baud = "Local", .colour = false, .keptOpen = -1});
    // The same comm type 0 counts as a remote caller when the port is mapped to stdio, so port,
    // rate and colour keep their remote values.
    cases.push_back({.name = "LocalCommTypeWhereComOneIsStdioIsTheCallerOnStdio", .dropFile = Door32({{1, "0"}, {2, "-1"}}),
                     .comIsStdio = true, .handedOver = std::nullopt, .keptOpen = -1});
    cases.push_back({.name = "EmptyRealNameTakesTheAlias", .dropFile = Door32({{6, ""}}), .userName = "Janey"});
    cases.push_back({.name = "AsciiEmulationIsNoGraphics", .dropFile = Door32({{10, "0"}}), .colour = false});
    cases.push_back({.name = "MaxGraphicsIsGraphics", .dropFile = Door32({{10, "4"}})});
    // The locked speed replaces the rate in the port's text only; the caller's rate stays 38400,
    // as the default for `baud` demands.
    cases.push_back({.name = "LockedSpeed", .dropFile = Door32(), .lockedSpeed = "19200",
                     .portText = "COM1:19200,N,8,1"});
    cases.push_back({.name = "LinesAfterTheEleventhAreIgnored", .dropFile = Door32() + "extra\r\nmore\r\n"});
    return cases;
}

class Door32Files : public ::testing::TestWithParam<Door32Case> {};

TEST_P(Door32Files, StartUpReadsThemAsTheHostMeantThem) {
    const Door32Case& c = GetParam();
    DoorHarness h;
    h.lines.inherited = c.inherited;
    h.lines.comIsStdio = c.comIsStdio;
    // The fourth line names the drop file, the fifth its layout and the eighth the locked speed.
    // The drop file itself must be in place before the run as well.
    h.directory.write("door.cfg", "Home\r\n\r\n\r\ndoor32.sys\r\n" + c.hostType + "\r\np\r\na\r\n" + c.lockedSpeed + "\r\n");
    h.directory.write("door32.sys", c.dropFile);
    h.run("door.cfg");
    const auto& s = h.door.state;
    EXPECT_EQ(s.isLocal, c.local);
    EXPECT_EQ(h.lines.handedOver, c.handedOver);
    EXPECT_EQ(h.lines.record->portText, c.portText);
    EXPECT_EQ(s.userName, c.userName);
    EXPECT_EQ(s.minutesLeftText, "45");
    EXPECT_EQ(s.baudText, c.baud);
    EXPECT_EQ(s.node, c.node);
    // An empty clear code is how the door holds a caller without graphics.
    EXPECT_EQ(h.door.output.ansiClearCode.empty(), !c.colour);
    EXPECT_EQ(s.sendLineFeeds, !c.local);
    // Comparing the whole list also checks that the inherited descriptors were dealt with exactly
    // once.
    EXPECT_EQ(h.lines.keptOpen, std::vector<int>{c.keptOpen});
    if (c.local) {
        // Nothing may be sent down a line in a local call.
        EXPECT_TRUE(h.callerBytes().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Door32, Door32Files, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// Each is refused with a run-time error, and no line opens.
TEST(Door32File, DamagedFilesAreRunTimeErrorsThatOpenNoLine) {
    struct Case {
        const char* what;
        std::string dropFile;
        int number;
    };
    // The expected numbers are run-time errors: 62 when the file ends too early, 39 for a bad comm
    // type, and 52 for a handle or rate that cannot be used.
    const std::vector<Case> cases = {
        {"ten lines", Door32({}, 10), 62},
        {"an empty file", "", 62},
        {"comm type 7", Door32({{1, "7"}}), 39},
        {"an empty comm type", Door32({{1, ""}}), 39},
        {"comm type 2 and letters", Door32({{1, "2x"}}), 39},
        {"a handle that is no number", Door32({{2, "socket"}}), 52},
        {"an empty handle", Door32({{2, ""}}), 52},
        {"a rate of 0", Door32({{3, "0"}}), 52},
        {"an empty rate", Door32({{3, ""}}), 52},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DoorHarness h;
        h.lines.inherited = {7};
        h.directory.write("door.cfg", "Home\n\n\ndoor32.sys\nDOOR32\np\na\nNONE\n");
        h.directory.write("door32.sys", c.dropFile);
        EXPECT_EQ(h.run("door.cfg"), core::CallEnding::RunTimeError);
        // The whole file is compared, so one damaged line may leave only one entry.
        EXPECT_EQ(h.directory.read("door.ERR"),
                  "Norvika Door ERROR " + std::to_string(c.number) + " at line 2 on 03-14-1991 at 12:00:00\r\n");
        // An empty port text and no descriptor show that start-up stopped before it opened a line.
        EXPECT_EQ(h.lines.record->portText, "");
        EXPECT_FALSE(h.lines.handedOver.has_value());
    }
}

// As with DOOR.SYS, minutes that are no number count as none left: the call ends at its first line.
TEST(Door32File, MinutesThatAreNoNumberEndTheCallAtOnce) {
    DoorHarness h;
    h.lines.inherited = {7};
    h.directory.write("door.cfg", "Home\n\n\ndoor32.sys\nDOOR32\np\na\nNONE\n");
    h.directory.write("door32.sys", Door32({{9, "lots"}}));
    // This is an ordinary end of the call and not a run-time error, so the line does open, the
    // caller is told, and no error file is written.
    EXPECT_EQ(h.run("door.cfg"), core::CallEnding::TimeUp);
    EXPECT_EQ(h.callerBytes(), "\x1b[2J\x1b[H\r\nTIME LIMIT EXCEEDED!\r");
    EXPECT_FALSE(h.directory.exists("door.ERR"));
}

TEST(Door32File, RealHostFilesAreRead) {
    struct Case {
        const char* host;
        bool comIsStdio;
        std::optional<int> handedOver;
        std::string userName;
        std::string minutes;
        std::string portText;
    };
    // The files differ in what they hand over: handle 7, handle 5, or none where the port is
    // stdio. The third gives the alias as the name and a rate of 115200, which must show in the
    // port's text.
    const std::vector<Case> cases = {
        {"mystic", false, 7, "Jane Caller", "45", "COM1:38400,N,8,1"},
        {"synchronet", true, std::nullopt, "Jane Caller", "45", "COM1:38400,N,8,1"},
        {"enigma", true, std::nullopt, "janey", "546", "COM1:115200,N,8,1"},
        {"talisman", false, 5, "Jane Caller", "45", "COM1:38400,N,8,1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        std::string file = HostFile(c.host);
        // Stops with a clear message here; an empty drop file would otherwise look like a fault in
        // the reading.
        ASSERT_FALSE(file.empty()) << "the host's drop file is missing from tests/fixtures";
        DoorHarness h;
        // Both descriptors are inherited, so the one that is used must have come from the host's
        // file.
        h.lines.inherited = {5, 7};
        h.lines.comIsStdio = c.comIsStdio;
        h.directory.write("door.cfg", "Home\n\n\ndoor32.sys\nDOOR32\np\na\nNONE\n");
        h.directory.write("door32.sys", file);
        h.run("door.cfg");
        EXPECT_FALSE(h.door.state.isLocal);
        EXPECT_EQ(h.lines.handedOver, c.handedOver);
        EXPECT_EQ(h.door.state.userName, c.userName);
        EXPECT_EQ(h.door.state.minutesLeftText, c.minutes);
        EXPECT_EQ(h.door.state.node, 1);
        EXPECT_EQ(h.lines.record->portText, c.portText);
        EXPECT_FALSE(h.door.output.ansiClearCode.empty());
    }
}

// The layouts that name a port close everything the host left open; so does a LOCAL call.
TEST(InheritedDescriptors, LayoutsWithoutAHandleCloseThemAll) {
    {
        // A descriptor was inherited, but this layout has no line for a handle. It must be neither
        // spared nor used for the call.
        DoorHarness h;
        h.lines.inherited = {7};
        h.run(h.remoteCall());
        EXPECT_EQ(h.lines.keptOpen, std::vector<int>{-1});
        EXPECT_FALSE(h.lines.handedOver.has_value());
    }
    {
        DoorHarness h;
        // A local call goes through the same closing step once, and again spares nothing.
        h.run("LOCAL");
        EXPECT_EQ(h.lines.keptOpen, std::vector<int>{-1});
    }
}

}  // namespace
