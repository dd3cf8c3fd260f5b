// A failure that ends a call tells its reason where the sysop looks: on the door's standard error,
// which a host keeps in its own log, as the system log's line; never on the caller's line. The
// door.ERR line stays as it is.
#include <sys/stat.h>
#include <termios.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "e2e/call_files.h"
#include "e2e/caller_line.h"
#include "e2e/caller_title_screen.h"
#include "e2e/pty_terminal.h"
#include "e2e/stdio_door.h"
#include "e2e/temporary_directory.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string kMainMenuPrompt = "     Enter Choice >>>";
const std::string kTitleEnd = " to continue <--\r\n";

// The files of one call: the host's configuration and drop file, the door's folder.
struct CallSetUp {
    const TemporaryDirectory& host;
    const TemporaryDirectory& doorFolder;
    std::string configuration;  // its text, written to the host's door.cfg
    std::string dropFile;       // its text, written to the host's DOOR.SYS
    Environment environment{{"NORVIKA_COM1", "stdio"}};
};

struct FailureCase {
    const char* name;
    std::function<void(CallSetUp&)> breakIt;
    bool atQuit;         // the failure comes when the caller leaves with Q
    std::string reason;  // standard error's line after "norvika-door: "; {host} is the host's folder
    bool callerOnStdio = true;  // the caller's line is the door's standard input and output
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

std::string WithHost(std::string text, const std::string& host) {
    for (std::size_t at; (at = text.find("{host}")) != std::string::npos;) text.replace(at, 6, host);
    return text;
}

// The configuration's line changed, the drop file where the configuration names it.
auto ConfigurationLine(int number, std::string line) {
    return [number, line](CallSetUp& setUp) {
        setUp.configuration = WithLine(setUp.configuration, number, WithHost(line, setUp.host.path().string()));
    };
}

const FailureCase kFailures[] = {
    {"ACommTypeTheDoorDoesNotKnow",
     [](CallSetUp& setUp) {
         setUp.configuration = WithLine(setUp.configuration, 5, "DOOR32");
         setUp.dropFile = Door32SysFile({.commType = "7"});
     },
     false, "ERROR 39 at line 2: DOOR32.SYS comm type is not 0, 1 or 2"},
    {"APortSpeedThatIsNoNumber", ConfigurationLine(8, "fast"), false,
     "ERROR 52 at line 2: bad port settings (speed): COM1:fast,N,8,1,CS,DS,CD"},
    {"AMissingDropFile", ConfigurationLine(4, "{host}/NODE1.SYS"), false,
     "ERROR 53 at line 2 (File not found): open {host}/NODE1.SYS: No such file or directory"},
    {"ADropFileThatCannotBeRead", ConfigurationLine(4, "/proc/self/mem"), false,
     "ERROR 57 at line 2: read /proc/self/mem: Input/output error"},
    {"AFullDisk", ConfigurationLine(6, "/dev/full"), true, "ERROR 61 at line 9: /dev/full"},
    {"AShortConfigurationFile",
     [](CallSetUp& setUp) { setUp.configuration = "Ember BBS\r\n\r\n\r\n"; }, false,
     "ERROR 62 at line 2: configuration file is short: {host}/door.cfg"},
    {"AnEmptyDropFilePath", ConfigurationLine(4, ""), false, "ERROR 64 at line 2 (Bad file name specified): "},
    {"ACallersDeviceThatIsNotThere",
     [](CallSetUp& setUp) { setUp.environment = {{"NORVIKA_COM1", "/dev/tty"}}; }, false,
     "ERROR 68 at line 2: open the caller's line /dev/tty: No such device or address", false},
    {"AReadOnlyBulletin",
     [](CallSetUp& setUp) {
         setUp.doorFolder.write("BULLETIN.TXT", "");
         fs::permissions(setUp.doorFolder / "BULLETIN.TXT", fs::perms::owner_read);
     },
     true, "ERROR 70 at line 9 (Permission denied): BULLETIN.TXT is read-only"},
    {"ABulletinOverTheConfigurationFile", ConfigurationLine(7, "{host}/door.cfg"), true,
     "ERROR 55 at line 9: {host}/door.cfg is the configuration file {host}/door.cfg"},
    {"ADropFilePathThatIsAFolder", ConfigurationLine(4, "{host}"), false,
     "ERROR 75 at line 2: read {host}: Is a directory"},
    {"ADropFilePathThroughAFile", ConfigurationLine(4, "{host}/door.cfg/DOOR.SYS"), false,
     "ERROR 76 at line 2: open {host}/door.cfg/DOOR.SYS: Not a directory"},
    {"ABulletinInAFolderThatIsNotThere", ConfigurationLine(6, "{host}/missing/BULLETIN.TXT"), true,
     "ERROR 76 at line 9: {host}/missing/BULLETIN.TXT: No such file or directory\n"},
    {"AWebPageInAFolderThatIsNotThere",
     [](CallSetUp& setUp) { setUp.configuration += "HTML=" + (setUp.host / "www/index.html").string() + "\r\n"; }, true,
     "ERROR 76 at line 9: {host}/www/index.html: No such file or directory\n"},
};

class FailureReason : public testing::TestWithParam<FailureCase> {
protected:
    // Starts the call with the case's set-up, and takes the caller to Q when the case needs it.
    void call(StdioDoor& door) {
        CallSetUp setUp{host, door.directory(), ConfigurationFile("Ember BBS", (host / "DOOR.SYS").string()),
                        DoorSysFile({})};
        GetParam().breakIt(setUp);
        host.write("door.cfg", setUp.configuration);
        host.write("DOOR.SYS", setUp.dropFile);
        door.start({(host / "door.cfg").string()}, setUp.environment);
        if (!GetParam().atQuit) return;
        auto shows = [&](const std::string& text) {
            return door.waitFor([&] { return line.received().find(text) != std::string::npos || door.ended(); }) &&
                   !door.ended();
        };
        ASSERT_TRUE(shows(kTitleEnd)) << door.report();
        line.send("\r");
        ASSERT_TRUE(shows(kMainMenuPrompt)) << door.report();
        line.send("Q\r");
    }

    CallerLine line;
    TemporaryDirectory host;
};

TEST_P(FailureReason, GoesToStandardErrorAsTheSystemLogsLine) {
    StdioDoor door{line};
    ASSERT_NO_FATAL_FAILURE(call(door));
    ASSERT_EQ(door.waitForExit(), 1) << door.report();
    std::string expected = "norvika-door: " + WithHost(GetParam().reason, host.path().string());
    std::string errors = door.errorOutput();
    EXPECT_EQ(errors.substr(0, expected.size()), expected) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_TRUE(errors.ends_with("\n")) << errors;
    // door.ERR keeps its one line, without the reason.
    std::string number = GetParam().reason.substr(0, GetParam().reason.find(" ("));
    number = number.substr(0, number.find(':'));
    EXPECT_TRUE(std::regex_match(door.directory().read("door.ERR"),
                                 std::regex("Norvika Door " + number + " on \\d\\d-\\d\\d-\\d{4} at \\d\\d:\\d\\d:\\d\\d\r\n")))
        << door.directory().read("door.ERR");
    EXPECT_EQ(line.received().find("norvika-door"), std::string::npos) << Visible(line.received());
}

TEST_P(FailureReason, StaysOffTheCallersLineWhenStandardErrorIsThatLine) {
    if (!GetParam().callerOnStdio) GTEST_SKIP() << "the caller's line is not standard input and output here";
    StdioDoor door{line};
    door.sendErrorsToTheLine();
    ASSERT_NO_FATAL_FAILURE(call(door));
    ASSERT_EQ(door.waitForExit(), 1) << door.report();
    EXPECT_EQ(line.received().find("norvika-door"), std::string::npos) << Visible(line.received());
    EXPECT_EQ(line.received().find("ERROR"), std::string::npos) << Visible(line.received());
    EXPECT_TRUE(door.directory().exists("door.ERR"));
}

// A call that cannot start, on a pty that is the door's standard input and output (as WWIV and
// Magicka run it), tells the caller one plain line before the host's menu comes back; where the
// caller's line is a device the door never opened, the caller's pty hears nothing.
TEST_P(FailureReason, AtTheStartTellsTheCallerOnePlainLine) {
    if (GetParam().atQuit) GTEST_SKIP() << "the call started: the caller sees the closing lines";
    StdioDoor door{line};
    // One pty for all three where the caller is on it: the line is all the caller gets there.
    if (GetParam().callerOnStdio) door.sendErrorsToTheLine();
    termios before = line.modes();
    ASSERT_NO_FATAL_FAILURE(call(door));
    ASSERT_EQ(door.waitForExit(), 1) << door.report();
    EXPECT_EQ(line.modes().c_oflag, before.c_oflag);
    EXPECT_EQ(Visible(line.received()),
              Visible(GetParam().callerOnStdio ? "Norvika Door cannot start; the sysop has been told.\r\n" : ""));
}

INSTANTIATE_TEST_SUITE_P(FailureTable, FailureReason, testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// The sysop's own terminal is the console: the reason comes once the console has given it back.
TEST(FailureReasonOnTheConsole, ComesAfterTheConsoleIsPutAway) {
    CallerLine line;
    TemporaryDirectory host;
    PtyTerminal door;
    door.alsoRead(line);
    host.write("door.cfg", ConfigurationFile("Ember BBS", (host / "NODE1.SYS").string()));
    door.start({(host / "door.cfg").string()}, {{"NORVIKA_COM1", line.devicePath()}});
    ASSERT_EQ(door.waitForExit(), 1) << door.screenText();
    std::string output = door.output();
    std::string reason = "norvika-door: ERROR 53 at line 2 (File not found): open " + (host / "NODE1.SYS").string() +
                         ": No such file or directory";
    std::size_t at = output.find(reason);
    ASSERT_NE(at, std::string::npos) << Visible(output);
    // After the last of the console's drawing: the terminal's normal screen is back.
    EXPECT_EQ(output.find("\x1b[?1049l", at), std::string::npos) << Visible(output.substr(at));
    EXPECT_EQ(line.received(), "");
}

}  // namespace
}  // namespace e2e
