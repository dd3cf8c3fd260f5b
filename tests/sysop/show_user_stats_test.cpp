// F2: the caller's statistics on the console, or the "Sorry" screen when there is no remote caller.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sysop/sysop_scenarios.h"
#include "support/door_harness.h"

namespace {

using platform::SpecialKey;
using sysop_scenarios::RowOf;
using testing_support::DoorHarness;
using testing_support::CallResult;

const std::string kSorry = "Sorry -- You can only use this function with a remote user.";

// Covers two ways for a call to be local: the LOCAL argument, and a drop file whose port is COM0.
// In both, the caller must be sent nothing.
TEST(ShowUserStats, SorryScreenOnTheConsoleAloneInALocalCall) {
    struct Case {
        const char* what;
        // Takes the harness because the second case has to change the drop file in the directory
        // of the very door that will run.
        std::function<std::string(DoorHarness&)> call;
    };
    const std::vector<Case> cases = {
        {"local call", [](DoorHarness&) { return std::string("LOCAL"); }},
        {"a drop file's local call", [](DoorHarness& h) {
             std::string tail = h.remoteCall("NG");
             std::string doorSys = h.directory.read("DOOR.SYS");
             // Replaces only the first line of the file, the port: the text from the first
             // carriage return on is kept, with its line end. remoteCall has to come first, as it
             // writes the file that is read here.
             h.directory.write("DOOR.SYS", "COM0:" + doorSys.substr(doorSys.find('\r')));
             return tail;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DoorHarness h;
        std::string tail = c.call(h);
        std::size_t sentBefore = 0;
        int sorryRow = 0;
        // The bytes are counted just before F2, so what the start of the call sent is left out of
        // the comparison. The row is looked up while the screen waits, before the "x" ends it.
        h.then([&] { sentBefore = h.callerBytes().size(); h.console.press(SpecialKey::Function(2)); })
            .then([&] { sorryRow = RowOf(h, kSorry); })  // the door waits for a key
            .keys("x");
        EXPECT_EQ(h.run(tail), CallResult::StillWaiting());

        // RowOf gives 0 when no row matches; stopping here keeps the checks below from reading
        // rows around 0.
        ASSERT_NE(sorryRow, 0) << h.screenText();
        EXPECT_EQ(h.rowTrimmed(sorryRow - 1), "");
        EXPECT_EQ(h.rowTrimmed(sorryRow + 1), "Press any key to continue.");
        const auto& screen = h.door.screen;
        // Each word has its own colour: "Sorry", "--" and "You" start at columns 1, 7 and 10, and
        // so do "Press", "any" and "key" on the next row.
        EXPECT_EQ(screen.cell(sorryRow, 1).foreground, 14);
        EXPECT_EQ(screen.cell(sorryRow, 7).foreground, 15);
        EXPECT_EQ(screen.cell(sorryRow, 10).foreground, 9);
        EXPECT_EQ(screen.cell(sorryRow + 1, 1).foreground, 12);
        EXPECT_EQ(screen.cell(sorryRow + 1, 7).foreground, 6);
        EXPECT_EQ(screen.cell(sorryRow + 1, 10).foreground, 12);
        EXPECT_EQ(h.callerBytes().size(), sentBefore);
        EXPECT_EQ(h.door.input.inputLine, "");  // the key was the screen's, not the prompt's
    }
}

TEST(ShowUserStats, StatisticsOfARemoteCallerWhileTheCallerWaits) {
    DoorHarness h;
    std::vector<std::string> rows;
    std::string sentWhileShown;
    h.press(SpecialKey::Function(2))
        .then([&] {
            // Copied while the statistics are up, because the resume message has taken over the
            // screen by the time the run returns.
            for (int r = 1; r <= 8; ++r) rows.push_back(h.rowTrimmed(r));
            sentWhileShown = h.callerBytes();
            // "Displaying user statistics for " takes 31 columns, so the name starts at 32; on row
            // 4, "Graphics Status: " takes 17 and its value starts at 18.
            EXPECT_EQ(h.door.screen.cell(2, 32).foreground, 12);  // the name
            EXPECT_EQ(h.door.screen.cell(4, 1).foreground, 11);
            EXPECT_EQ(h.door.screen.cell(4, 18).foreground, 15);
            EXPECT_EQ(h.door.screen.cell(8, 1).foreground, 12);
        })
        .keys("x");
    EXPECT_EQ(h.run(h.remoteCall("GR")), CallResult::StillWaiting());

    EXPECT_EQ(rows, (std::vector<std::string>{"", "Displaying user statistics for Test Caller", "", "Graphics Status: GR",
                                              "Baud Rate:2400", "COM Port: COM1:", "", "[Press any Key to Continue]"}));
    // The caller has the request to wait before the sysop presses a key, so the line does not seem
    // dead while the statistics are read.
    EXPECT_TRUE(sentWhileShown.ends_with(" \r \rPlease wait while the sysop performs a needed task.\r \r"));
    EXPECT_EQ(h.lines.record->unflushed, "");
    // Cutting off what was sent earlier leaves the handler's farewell alone: a bell and one line,
    // ended by a carriage return without a line feed.
    EXPECT_EQ(h.callerBytes().substr(sentWhileShown.size()), "\x07Sysop has finished.  The Norvika Door will now resume.\r");
    EXPECT_EQ(h.rowTrimmed(1), "Norvika Door has sucessfully resumed.");
    EXPECT_EQ(h.rowTrimmed(2), "");
    EXPECT_EQ(h.row(24).substr(75, 4), " 29 ");  // the row under the scrolling region stays
}

// A caller is a caller whatever the board they go back to is called, DOS included.
TEST(ShowUserStats, ARemoteCallerReturningToABoardNamedDosGetsTheStatistics) {
    DoorHarness h;
    int nameRow = 0;
    h.press(SpecialKey::Function(2))
        .then([&] { nameRow = RowOf(h, "Displaying user statistics for Test Caller"); })
        .keys("x");
    // DOS is the name a local call shows for its board, so a test for a local call by that name
    // would wrongly give this caller the "Sorry" screen.
    EXPECT_EQ(h.run(sysop_scenarios::RemoteCallReturningTo(h, "DOS")), CallResult::StillWaiting());
    EXPECT_NE(nameRow, 0) << h.screenText();
    EXPECT_EQ(RowOf(h, kSorry), 0);
}

// No key is queued, so the wait can end only because the console has gone. The handler still
// finishes as usual, and both sides get their resume messages.
TEST(ShowUserStats, ATerminalThatGoesAwayDuringTheWaitEndsTheWait) {
    DoorHarness h;
    std::string tail = h.remoteCall("NG");
    h.press(SpecialKey::Function(2)).then([&] { h.console.isHeadless = true; });  // the sysop's window closes
    EXPECT_EQ(h.run(tail), CallResult::StillWaiting());  // back at the title's prompt, not stuck in the statistics
    EXPECT_EQ(h.rowTrimmed(1), "Norvika Door has sucessfully resumed.");
    EXPECT_NE(h.callerBytes().find("Sysop has finished.  The Norvika Door will now resume.\r"), std::string::npos);
}

TEST(ShowUserStats, DropFileLinesChosenByTheHostTypeCaseAndAll) {
    struct Case {
        std::string hostType;
        std::string graphics;
        std::string port;
    };
    // The spelling of the host type decides which lines of the file fill the two fields: in
    // capitals they are the graphics mode and the port, in small letters other lines of the same
    // file. The caller's name comes out the same in both, so the file's layout is recognised
    // either way.
    const std::vector<Case> cases = {
        {"WILDCAT", "Graphics Status: COLOR", "COM Port: COM1"},
        {"wildcat", "Graphics Status: LINE TWENTY", "COM Port: Wild Caller"},  // read as Wildcat all the same
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hostType);
        DoorHarness h;
        std::string graphics, port, name;
        // No key follows, so the run ends with the statistics still waiting.
        h.press(SpecialKey::Function(2)).then([&] {
            name = h.rowTrimmed(2);
            graphics = h.rowTrimmed(4);
            port = h.rowTrimmed(6);
        });
        EXPECT_EQ(h.run(sysop_scenarios::WildcatCall(h, c.hostType)), CallResult::StillWaiting());
        EXPECT_EQ(name, "Displaying user statistics for Wild Caller");
        EXPECT_EQ(graphics, c.graphics);
        EXPECT_EQ(port, c.port);
    }
}

// DOOR32.SYS has its own lines for the two: the emulation (line 10) and the comm handle (line 2),
// which names the line as DOOR.SYS's port does; its layout is named in any case.
TEST(ShowUserStats, Door32LinesForGraphicsAndPort) {
    for (std::string hostType : {"DOOR32", "door32"}) {
        SCOPED_TRACE(hostType);
        DoorHarness h;
        h.lines.inherited = {7};
        // The fourth line names the drop file and the fifth its layout, the part whose spelling
        // changes between the two turns.
        h.directory.write("door.cfg", "Home\n\n\ndoor32.sys\n" + hostType + "\np\na\nNONE\n");
        h.directory.write("door32.sys", "2\n7\n38400\nHost\n1\nJane Caller\nJaney\n20\n45\n1\n3\n");
        std::vector<std::string> rows;
        h.press(SpecialKey::Function(2)).then([&] {
            for (int r = 2; r <= 6; ++r) rows.push_back(h.rowTrimmed(r));
        });
        EXPECT_EQ(h.run("door.cfg"), CallResult::StillWaiting());
        EXPECT_EQ(rows, (std::vector<std::string>{"Displaying user statistics for Jane Caller", "",
                                                  "Graphics Status: 1", "Baud Rate:38400", "COM Port: 7"}));
    }
}

}  // namespace
