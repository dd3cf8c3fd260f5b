// A remote call whose drop file is missing: the sysop is told, door.ERR gets its line, the line is
// never touched.
#include <ctime>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "e2e/call_files.h"
#include "e2e/caller_line.h"
#include "e2e/pty_terminal.h"
#include "e2e/temporary_directory.h"

namespace e2e {
namespace {

// Starts the door with a configuration that names a DOOR.SYS nobody has written, then checks the
// log and the sysop's screen after it exits. The fixture makes the call in SetUp, so each test
// begins with a door already running and has to wait for its exit before reading results.
class MissingDropFile : public testing::Test {
protected:
    void SetUp() override {
        door.alsoRead(line);
        host.write("door.cfg", ConfigurationFile("Ember BBS", (host / "DOOR.SYS").string()));
        // Taken before the start, so the logged time cannot fall earlier.
        startedAt = std::time(nullptr);
        door.start({(host / "door.cfg").string()}, {{"NORVIKA_COM1", line.devicePath()}});
    }

    CallerLine line;
    TemporaryDirectory host;
    PtyTerminal door;
    std::time_t startedAt = 0;
};

TEST_F(MissingDropFile, AppendsOneDatedLineToDoorErrAndEndsWithStatusOne) {
    ASSERT_EQ(door.waitForExit(), 1) << door.screenText();
    std::time_t endedAt = std::time(nullptr);
    std::string log = door.directory().read("door.ERR");
    std::smatch parts;
    // The match covers the whole file, so a second line or a missing CR LF fails.
    ASSERT_TRUE(std::regex_match(log, parts,
                                 std::regex("Norvika Door ERROR 53 at line 2 on (\\d\\d)-(\\d\\d)-(\\d{4}) at "
                                            "(\\d\\d):(\\d\\d):(\\d\\d)\r\n")))
        << log;
    std::tm logged{};
    // std::tm counts months from 0 and years from 1900: 03 becomes 2 and 2024 becomes 124.
    logged.tm_mon = std::stoi(parts[1]) - 1;
    logged.tm_mday = std::stoi(parts[2]);
    logged.tm_year = std::stoi(parts[3]) - 1900;
    logged.tm_hour = std::stoi(parts[4]);
    logged.tm_min = std::stoi(parts[5]);
    logged.tm_sec = std::stoi(parts[6]);
    // Lets mktime work out daylight saving; a fixed 0 would put summer times an hour outside the
    // window.
    logged.tm_isdst = -1;
    std::time_t at = std::mktime(&logged);
    EXPECT_GE(at, startedAt) << log;
    EXPECT_LE(at, endedAt) << log;
    EXPECT_EQ(line.received(), "");
    EXPECT_EQ(door.directory().files(), std::vector<std::string>{"door.ERR"});
}

TEST_F(MissingDropFile, ShowsFileNotFoundAndClosesTheDoor) {
    ASSERT_EQ(door.waitForExit(), 1) << door.screenText();
    std::string screen = door.screenText();
    EXPECT_NE(screen.find("File not found\n\n\nClosing Norvika Door\nNow Returning to BBS\n"), std::string::npos)
        << screen;
}

}  // namespace
}  // namespace e2e
