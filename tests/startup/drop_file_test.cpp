// Drop files in both layouts and the caller's line they describe.
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "startup/drop_file.h"
#include "support/door_harness.h"

namespace {

using testing_support::DoorHarness;

// A drop file of `count` lines, "0" on each but the ones given, ended by `eol`.
std::string DropFile(const std::map<int, std::string>& lines, int count, const std::string& eol = "\r\n") {
    // Keys are line numbers counted from 1, and a key above `count` is dropped without a word. The
    // last line gets its end too: {{1, "COM0:"}} with a count of 2 gives "COM0:\r\n0\r\n".
    std::string text;
    for (int n = 1; n <= count; ++n) {
        auto found = lines.find(n);
        text += (found == lines.end() ? "0" : found->second) + eol;
    }
    return text;
}

// One row of the table: the host type and locked speed go into the configuration file, the drop
// file is written as it stands, and the rest is what the door's state and the opened line must
// show afterwards.
struct DropCase {
    const char* name;
    std::string hostType;
    std::string lockedSpeed;
    std::string dropFile;
    // what start-up makes of it
    bool local;
    std::string portText;  // empty: no port opened
    std::string baud;
    std::uint16_t statusPort;
    bool colour;
};

const std::string kWildcatLocal = DropFile({{1, "Ann Caller"}, {2, "3"}, {5, "30"}, {6, "COLOR"}, {28, "LOCAL"}}, 31);

std::vector<DropCase> Cases() {
    return {
        {"DoorSysLocal", "GAP", "NONE", DropFile({{1, "COM0:"}, {19, "30"}, {20, "GR"}}, 52), true, "", "Local", 0, false},
        {"DoorSysCom2Graphics", "GAP", "NONE", DropFile({{1, "COM2:"}, {2, "2400"}, {3, "8"}, {19, "30"}, {20, "GR"}}, 52),
         false, "COM2:2400,N,8,1", "2400", 0x2FE, true},
        {"LockedSpeed", "GAP", "9600", DropFile({{1, "COM2:"}, {2, "2400"}, {3, "8"}, {19, "30"}, {20, "GR"}}, 52), false,
         "COM2:9600,N,8,1", "2400", 0x2FE, true},
        {"LockedSpeedNoneInLowerCase", "GAP", "none", DropFile({{1, "COM1:"}, {2, "14400"}, {19, "30"}}, 52), false,
         "COM1:14400,N,8,1", "14400", 0x3FE, false},
        {"EmptyLockedSpeed", "GAP", "", DropFile({{1, "COM1:"}, {2, "1200"}, {3, "7"}, {19, "30"}, {20, "NG"}}, 52),
         false, "COM1:1200,E,7,1", "1200", 0x3FE, false},
        {"GraphicsWordNotKnown", "GAP", "NONE", DropFile({{1, "COM1:"}, {2, "2400"}, {19, "30"}, {20, "gr"}}, 52),
         false, "COM1:2400,N,8,1", "2400", 0x3FE, false},
        {"DoorSysWithLoneLineFeeds", "GAP", "NONE",
         DropFile({{1, "COM1:"}, {2, "2400"}, {19, "30"}, {20, "GR"}}, 52, "\n"), false, "COM1:2400,N,8,1",
         "2400", 0x3FE, true},
        {"WildcatRemote", "WILDCAT", "NONE", DropFile({{1, "Ann"}, {2, "3"}, {5, "30"}, {6, "COLOR"}, {27, "7"},
                                                       {28, "REMOTE"}, {29, "COM1"}}, 31),
         false, "COM1:9600,E,7,1", "9600", 0x3FE, true},
        {"WildcatInLowerCase", "wildcat", "NONE", DropFile({{2, "1"}, {5, "30"}, {6, "MONO"}, {29, "COM2"}}, 31), false,
         "COM2:300,N,8,1", "300", 0x2FE, false},
        {"WildcatLocal", "WILDCAT", "NONE", kWildcatLocal, true, "", "Local", 0, false},
        {"WildcatLocalInMixedCaseIsRemote", "WILDCAT", "NONE",
         DropFile({{2, "0"}, {5, "30"}, {28, "Local"}, {29, "COM1"}}, 31), false, "COM1:2400,N,8,1", "2400",
         0x3FE, false},
        // Port-open texts the driver refuses ("COM1::1200,...", ":,N,8,1,...") open no line.
        {"WildcatPortWithColon", "WILDCAT", "NONE", DropFile({{2, "2"}, {5, "30"}, {29, "COM1:"}}, 31), false,
         "", "1200", 0x2FE, false},
        {"ShortFileGivesEmptyPort", "GAP", "NONE", "", false, "", "", 0x2FE, false},
    };
}

class DropFiles : public ::testing::TestWithParam<DropCase> {};

TEST_P(DropFiles, StartUpReadsThemAsTheHostMeantThem) {
    const DropCase& c = GetParam();
    DoorHarness h;
    h.directory.write("door.cfg", "Home\r\n\r\n\r\ndrop.txt\r\n" + c.hostType + "\r\np\r\na\r\n" + c.lockedSpeed + "\r\n");
    h.directory.write("drop.txt", c.dropFile);
    // The ending is not compared, since rows whose port is refused are run here too and their
    // state must still match.
    h.run("door.cfg");
    const auto& s = h.door.state;
    EXPECT_EQ(s.isLocal, c.local);
    EXPECT_EQ(h.lines.record->portText, c.portText);
    EXPECT_EQ(s.baudText, c.baud);
    EXPECT_EQ(s.modemStatusPort, c.statusPort);
    // The control port lies two below the status port, 0x3FE giving 0x3FC and 0x2FE giving 0x2FC.
    // A local call has 0 for both, which the condition keeps from becoming -2.
    EXPECT_EQ(s.modemControlPort, c.statusPort ? c.statusPort - 2 : 0);
    EXPECT_EQ(s.sendLineFeeds, !c.local);
    // An empty clear code stands for a call without colour, so a local call must have none even
    // where its drop file says "GR".
    EXPECT_EQ(h.door.output.ansiClearCode.empty(), !c.colour);
    if (c.local) {
        EXPECT_TRUE(h.callerBytes().empty());
    }
}

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, DropFiles, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

TEST(DropFile, WildcatRateCodeOutOfRangeIsErrorThirtyNine) {
    // Codes 0 to 3 are the ones taken in the table above. "3.7" is refused although cutting it to
    // a whole number would give 3, and "38400" is a rate where a code belongs.
    for (std::string code : {"6", "4", "-1", "3.7", "38400"}) {
        DoorHarness h;
        h.directory.write("door.cfg", "Home\n\n\ndrop.txt\nWILDCAT\np\na\nNONE\n");
        h.directory.write("drop.txt", DropFile({{2, code}, {5, "30"}, {28, "REMOTE"}, {29, "COM1"}}, 31));
        EXPECT_EQ(h.run("door.cfg"), core::CallEnding::RunTimeError) << code;
        EXPECT_EQ(h.directory.read("door.ERR"), "Norvika Door ERROR 39 at line 2 on 03-14-1991 at 12:00:00\r\n");
        // The code is judged before the port is opened, so no port text may have reached the line.
        EXPECT_EQ(h.lines.record->portText, "");
    }
}

TEST(DropFile, MissingFileIsFileNotFoundAndOpensNoPort) {
    DoorHarness h;
    h.directory.write("door.cfg", "Home\n\n\nnowhere.sys\nGAP\np\na\nNONE\n");
    EXPECT_EQ(h.run("door.cfg"), core::CallEnding::RunTimeError);
    EXPECT_NE(h.screenText().find("File not found"), std::string::npos);
    EXPECT_EQ(h.directory.read("door.ERR"), "Norvika Door ERROR 53 at line 2 on 03-14-1991 at 12:00:00\r\n");
    EXPECT_EQ(h.lines.record->portText, "");
}

TEST(DropFile, ARefusedPortIsARunTimeErrorAtLocationTwo) {
    DoorHarness h;
    // This writes the door.cfg that the run below reads, so it has to come first; the failure must
    // also be set before the run, because the port is opened during it.
    h.remoteCall();
    h.lines.failWith = EBUSY;  // the device is there but taken: 68
    EXPECT_EQ(h.run("door.cfg"), core::CallEnding::RunTimeError);
    EXPECT_EQ(h.directory.read("door.ERR"), "Norvika Door ERROR 68 at line 2 on 03-14-1991 at 12:00:00\r\n");
}

TEST(DropFile, KeepsThirtyFiveLinesAndCopesWithHugeOrBinaryLines) {
    DoorHarness h;
    std::map<int, std::string> lines{{1, "COM1:"}, {2, "2400"}, {10, std::string(1 << 20, 'N')}, {19, "30"},
                                     {20, std::string("G\0R\xff", 4)}, {36, "beyond"}};
    h.directory.write("door.cfg", "Home\n\n\ndrop.txt\nGAP\np\na\nNONE\n");
    h.directory.write("drop.txt", DropFile(lines, 40));
    h.run("door.cfg");
    const auto& s = h.door.state;
    EXPECT_EQ(s.dropFileLines[35], "0");
    EXPECT_EQ(s.userName.size(), 65536u);  // a line is kept up to 64 KiB
    EXPECT_EQ(s.minutesLeftText, "30");
    EXPECT_EQ(h.lines.record->portText, "COM1:2400,N,8,1");
}

TEST(DropFile, ADeviceThatNeverEndsIsReadOnlyUpToABound) {
    DoorHarness h;
    // The path is absolute and names a device that supplies zero bytes without end and never a
    // line feed, so neither an end of file nor an end of line can stop the reading.
    h.directory.write("door.cfg", "Home\n\n\n/dev/zero\nGAP\np\na\nNONE\n");
    h.run("door.cfg");  // returns: the zeros make one long line 1, and no further lines
    EXPECT_EQ(h.door.state.dropFileLines[1].size(), 65536u);
    EXPECT_EQ(h.door.state.dropFileLines[2], "");
}

TEST(DropFile, LastLineWithoutLineEndAndDosEndOfFileMark) {
    DoorHarness h;
    // The eighth line, "NONE", ends with the file and not with a line end, and must still count as
    // a whole line.
    h.directory.write("door.cfg", "Home\r\n\r\n\r\ndrop.txt\r\nGAP\r\np\r\na\r\nNONE");
    h.directory.write("drop.txt", "COM0:\r\n" + std::string(17, '\n') + "45\x1a" + "garbage\r\n");
    h.run("door.cfg");
    EXPECT_EQ(h.door.state.lockedSpeed, "NONE");
    EXPECT_EQ(h.door.state.minutesLeftText, "45");
    EXPECT_EQ(h.door.state.dropFileLines[20], "");
}

// Binary mode keeps the host's bytes and line ends as they are. A file that cannot be opened gives
// an empty string and no error, so the caller has to check for that.
std::string HostFile(const std::string& name) {
    std::ifstream in(std::string(NORVIKA_SOURCE_DIR) + "/tests/fixtures/dropfiles/wwiv/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DropFile, RealHostFilesAreRead) {
    std::string doorSys = HostFile("door.sys");
    std::string callInfo = HostFile("callinfo.bbs");
    ASSERT_FALSE(doorSys.empty() || callInfo.empty()) << "the host's drop files are missing from tests/fixtures";
    {
        DoorHarness h;
        // "WWIV" is read in the same layout as "GAP": name, minutes, port and graphics come from
        // the door.sys lines.
        h.directory.write("door.cfg", "Home\n\n\ndoor.sys\nWWIV\np\na\nNONE\n");
        h.directory.write("door.sys", doorSys);
        h.run("door.cfg");
        EXPECT_EQ(h.door.state.userName, "Test Caller");
        EXPECT_EQ(h.door.state.minutesLeftText, "254");
        EXPECT_EQ(h.lines.record->portText, "COM1:38400,N,8,1");
        EXPECT_EQ(h.door.state.modemStatusPort, 0x3FE);
        EXPECT_FALSE(h.door.output.ansiClearCode.empty());
        EXPECT_EQ(h.callerBytes().find("X\r"), std::string::npos);  // the password line is never shown
    }
    {
        DoorHarness h;
        h.directory.write("door.cfg", "Home\n\n\ncallinfo.bbs\nWILDCAT\np\na\nNONE\n");
        h.directory.write("callinfo.bbs", callInfo);
        // Its line 29 is not a port name: the port-open text "1:9600,..." is refused as bad settings.
        EXPECT_EQ(h.run("door.cfg"), core::CallEnding::RunTimeError);
        // Name and rate are read before the port is opened, so both are in the state although the
        // call ends in an error.
        EXPECT_EQ(h.door.state.userName, "Test Caller");
        EXPECT_EQ(h.door.state.baudText, "9600");
        EXPECT_EQ(h.lines.record->portText, "");
        EXPECT_NE(h.directory.read("door.ERR").find("ERROR 52 at line 2"), std::string::npos);
    }
}

TEST(RemoteTitleScreen, ReachesTheCallerWithOneClearCodeAndAColourCodePerPiece) {
    for (std::string graphics : {"GR", "NG"}) {
        DoorHarness h;
        // remoteCall writes the call's files with the given graphics word and returns the command
        // tail that run needs.
        h.run(h.remoteCall(graphics));
        const std::string& sent = h.callerBytes();
        if (graphics == "GR") {
            // rfind from position 0 can match only at the very start, so nothing may be sent ahead
            // of the clear code.
            EXPECT_EQ(sent.rfind("\x1b[2J\x1b[H\r\n\x1b[1;36;40m            ", 0), 0u);
            EXPECT_NE(sent.find("\x1b[1;31;40m" + std::string(24, ' ') + "\xC4\xC4\xC4\xC4\x1b[1;37;40m Version 3.2"
                                "\x1b[1;31;40m \xC4"), std::string::npos);
        } else {
            // Without graphics not one escape byte may go out, so the screen opens with the line
            // end that otherwise follows the clear code.
            EXPECT_EQ(sent.find('\x1b'), std::string::npos);
            EXPECT_EQ(sent.rfind("\r\n            \xC4", 0), 0u);
        }
        EXPECT_NE(sent.find(" to continue <--\r\n"), std::string::npos);
    }
}

}  // namespace

struct NodeCase {
    const char* name;
    std::string hostType;
    std::string dropFile;
    int node;
};

// GoogleTest finds this through the namespace of NodeCase, so the two must stay together; without
// it a failing row is printed as raw bytes.
void PrintTo(const NodeCase& c, std::ostream* out) { *out << c.name; }

class NodeNumber : public ::testing::TestWithParam<NodeCase> {};

// The node is what an attaching console names the call by; a drop file that has none is node 0.
TEST_P(NodeNumber, IsDoorSysLineFourElseZero) {
    DoorHarness h;
    h.directory.write("door.cfg", "Home\r\n\r\n\r\ndrop.txt\r\n" + GetParam().hostType + "\r\np\r\na\r\nNONE\r\n");
    h.directory.write("drop.txt", GetParam().dropFile);
    h.run("door.cfg");
    EXPECT_EQ(h.door.state.node, GetParam().node);
    // This must stop the test when no call was offered, because the next line reads through
    // `offered`.
    ASSERT_TRUE(h.console.offered);
    EXPECT_EQ(h.console.offered->node, GetParam().node);
}

INSTANTIATE_TEST_SUITE_P(
    DropFile, NodeNumber,
    ::testing::Values(NodeCase{"DoorSys", "GAP", DropFile({{1, "COM1:"}, {2, "2400"}, {4, "3"}, {19, "30"}}, 52), 3},
                      NodeCase{"DoorSysLocal", "GAP", DropFile({{1, "COM0:"}, {4, "12"}, {19, "30"}}, 52), 12},
                      NodeCase{"NoNumber", "GAP", DropFile({{1, "COM1:"}, {2, "2400"}, {4, "N/A"}, {19, "30"}}, 52), 0},
                      NodeCase{"Negative", "GAP", DropFile({{1, "COM1:"}, {2, "2400"}, {4, "-2"}, {19, "30"}}, 52), 0},
                      NodeCase{"PastAnyNode", "GAP", DropFile({{1, "COM1:"}, {2, "2400"}, {4, "70000"}, {19, "30"}}, 52), 0},
                      NodeCase{"ShortFile", "GAP", DropFile({{1, "COM1:"}, {2, "2400"}}, 2), 0},
                      NodeCase{"WildcatHasNone", "WILDCAT", DropFile({{2, "0"}, {4, "7"}, {5, "30"}, {29, "COM1"}}, 31), 0}),
    [](const auto& info) { return std::string(info.param.name); });
