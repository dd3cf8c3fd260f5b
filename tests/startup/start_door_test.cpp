// Start-up: the command line, the configuration file and the local defaults.
#include <filesystem>

#include <gtest/gtest.h>

#include "directory/capacity.h"
#include "startup/start_door.h"
#include "support/door_harness.h"

namespace {

using testing_support::DoorHarness;
using testing_support::CallResult;

TEST(CommandLine, TailJoinsArgumentsWithOneBlankAndDropsLeadingBlanks) {
    // argv[0] is left out, and the rest joins to "  my door.cfg" before the leading blanks go. The
    // blank between the arguments stays, so a name with a blank in it need not be quoted.
    const char* argv[] = {"norvika-door", "  my", "door.cfg"};
    EXPECT_EQ(startup::CommandTail(3, argv), "my door.cfg");
    const char* none[] = {"norvika-door"};
    EXPECT_EQ(startup::CommandTail(1, none), "");
}

TEST(CommandLine, EmptyTailSaysSoAndTouchesNothing) {
    DoorHarness h;
    EXPECT_EQ(h.run(""), core::CallEnding::NoConfiguration);
    EXPECT_EQ(h.rowTrimmed(1), "NO CONFIGURATION FILE GIVEN");
    // An empty directory also means that no error log was written: this ending is not a run-time
    // error.
    EXPECT_TRUE(std::filesystem::is_empty(h.directory.path()));
    EXPECT_FALSE(h.door.failure.armed);
}

TEST(CommandLine, LocalInAnyCaseIsALocalCallWithItsDefaults) {
    for (std::string tail : {"LOCAL", "local", "LoCaL"}) {
        DoorHarness h;
        // The run comes back while the call is still open and waiting for a key, so the state
        // below is that of a call in progress.
        EXPECT_EQ(h.run(tail), CallResult::StillWaiting());
        const auto& s = h.door.state;
        EXPECT_TRUE(s.isLocal);
        EXPECT_EQ(s.commandArg, "LOCAL");
        EXPECT_EQ(s.userName, "Sysop");
        EXPECT_EQ(s.baudText, "Local");
        EXPECT_EQ(s.minutesLeftText, "999");
        EXPECT_EQ(s.dropFileLines[5], "999");
        EXPECT_EQ(s.returnToName, "DOS");
        EXPECT_EQ(s.hostBbsType, "WILDCAT");
        EXPECT_EQ(h.lines.record->portText, "");
        EXPECT_TRUE(std::filesystem::is_empty(h.directory.path()));
    }
}

TEST(ConfigurationFile, EightLinesAreReadWholeAndTheRestIgnored) {
    DoorHarness h;
    // The blanks around the first and eighth lines must survive, as nothing is trimmed on reading.
    // "extra" and "more" are lines nine and ten and change nothing.
    h.directory.write("door.cfg", "  Board One  \nanything\n\nDOOR.SYS\nGAP\nplain.txt\nansi.txt\n 9600 \nextra\nmore\n");
    h.directory.write("DOOR.SYS", "COM0:\n" + std::string(17, '\n') + "30\n");
    EXPECT_EQ(h.run("door.cfg"), CallResult::StillWaiting());
    const auto& s = h.door.state;
    EXPECT_EQ(s.returnToName, "  Board One  ");
    EXPECT_EQ(s.dropFilePath, "DOOR.SYS");
    EXPECT_EQ(s.hostBbsType, "GAP");
    EXPECT_EQ(s.plainBulletinPath, "plain.txt");
    EXPECT_EQ(s.ansiBulletinPath, "ansi.txt");
    EXPECT_EQ(s.lockedSpeed, " 9600 ");
    // Only this copy of the command tail is in capitals; the file itself is opened by the name as
    // typed.
    EXPECT_EQ(s.commandArg, "DOOR.CFG");
}

TEST(ConfigurationFile, PathIsOpenedExactlyAsTyped) {
    DoorHarness h;
    h.directory.write("Door.Cfg", "B\n\n\nDOOR.SYS\nGAP\np\na\nNONE\n");
    h.directory.write("DOOR.SYS", "COM0:\n");
    EXPECT_EQ(h.run("door.cfg"), core::CallEnding::RunTimeError);  // no such file: names are case-sensitive
    EXPECT_NE(h.directory.read("door.ERR").find("ERROR 53 at line 2"), std::string::npos);
}

TEST(ConfigurationFile, ShortOrMissingFileIsARunTimeErrorAtLocationTwo) {
    struct Case {
        const char* content;  // nullptr: no file
        int number;
        const char* message;
    };
    // The second text stops after seven lines, so reading the eighth runs past the end and gives
    // 62, as an empty file does on its first line. Only the missing file gives 53.
    for (const Case& c : {Case{nullptr, 53, "File not found"}, Case{"B\n\n\nDOOR.SYS\nGAP\np\na", 62, nullptr},
                          Case{"", 62, nullptr}}) {
        DoorHarness h;
        if (c.content) h.directory.write("door.cfg", c.content);
        EXPECT_EQ(h.run("door.cfg"), core::CallEnding::RunTimeError);
        std::string log = h.directory.read("door.ERR");
        EXPECT_EQ(log, "Norvika Door ERROR " + std::to_string(c.number) + " at line 2 on 03-14-1991 at 12:00:00\r\n");
        if (c.message) {
            EXPECT_NE(h.screenText().find(c.message), std::string::npos);
        }
        EXPECT_NE(h.screenText().find("Closing Norvika Door\nNow Returning to BBS"), std::string::npos);
        EXPECT_EQ(h.lines.record->portText, "");  // no port touched
    }
}

TEST(ConfigurationFile, ACapacityLineAfterTheEightSetsTheDirectorysCapacity) {
    struct Case {
        std::string after;  // the lines after the eighth
        int capacity;       // 0: a run-time error 39
    };
    // The word is taken in any case, with blanks around it and its number, and need not come right
    // after the eighth line. 20 and 999 are accepted, while 0, -1, 1000 and a word are refused and
    // not moved to the nearest limit.
    for (const Case& c : {Case{"", 9}, Case{"extra\n", 9}, Case{"CAPACITY=20\n", 20}, Case{"notes\n capacity= 999 \n", 999},
                          Case{"CAPACITY=0\n", 0}, Case{"CAPACITY=-1\n", 0}, Case{"CAPACITY=1000\n", 0},
                          Case{"CAPACITY=abc\n", 0}}) {
        DoorHarness h;
        h.directory.write("door.cfg", "B\n\n\nDOOR.SYS\nGAP\np\na\nNONE\n" + c.after);
        h.directory.write("DOOR.SYS", "COM0:\n" + std::string(17, '\n') + "30\n");
        CallResult result = h.run("door.cfg");
        if (c.capacity == 0) {
            EXPECT_EQ(result, core::CallEnding::RunTimeError) << c.after;
            EXPECT_NE(h.directory.read("door.ERR").find("ERROR 39 at line 2"), std::string::npos) << c.after;
        } else {
            EXPECT_EQ(result, CallResult::StillWaiting()) << c.after;
        }
        // A refused line leaves the default of 9 in force.
        EXPECT_EQ(directory::DirectoryCapacity(), c.capacity == 0 ? 9 : c.capacity) << c.after;
        // The capacity outlives the harness, so it is put back for the next row and for later
        // tests. The checks above are EXPECT and not ASSERT, which would return before this line
        // when one fails.
        directory::SetDirectoryCapacity(directory::kDefaultCapacity);
    }
}

}  // namespace
