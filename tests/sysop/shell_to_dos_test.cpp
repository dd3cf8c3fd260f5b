// ALT-D: the sysop's shell, the hint above it, the status bar and the carrier test after it.
#include <string>

#include <gtest/gtest.h>

#include "directory/directory_fixtures.h"
#include "support/door_harness.h"

namespace {

using platform::SpecialKey;
using testing_support::DoorHarness;
using testing_support::CallResult;

const std::string kLegend = " [ALT-D]=Drop to DOS   [F10]=Return to BBS      [F7]=Chat     [F2]=User's Stats";

TEST(ShellToDos, ShowsTheHintRunsTheShellOnceAndLeavesTheStatusBar) {
    DoorHarness h;
    std::string hintRow;
    bool hintPresented = false;
    h.shell.during = [&] {
        hintRow = h.rowTrimmed(1);
        hintPresented = h.console.presented == h.door.screen;
        const auto& cell = [&](int column) { return h.door.screen.cell(1, column); };
        EXPECT_EQ(cell(21).foreground, 14);
        EXPECT_EQ(cell(21).background, 1);
        EXPECT_EQ(cell(27).foreground, 15);  // EXIT
        EXPECT_EQ(cell(32).foreground, 14);
        EXPECT_EQ(cell(57).background, 1);
    };
    h.press(SpecialKey::Alt('d'));
    EXPECT_EQ(h.run("LOCAL"), CallResult::StillWaiting());  // back at the prompt

    EXPECT_EQ(h.shell.runs, 1);
    EXPECT_EQ(hintRow, std::string(20, ' ') + " Type EXIT to return to Norvika Door");
    EXPECT_TRUE(hintPresented);
    EXPECT_EQ(h.rowTrimmed(1), "");
    EXPECT_EQ(h.rowTrimmed(2), "Sysop has returned from DOS, You may now continue...");
    EXPECT_EQ(h.door.screen.cell(2, 1).foreground, 14);
    EXPECT_EQ(h.rowTrimmed(24), " Sysop" + std::string(24, ' ') + "Norvika Door 3.20" + std::string(12, ' ') +
                                    "(Local)" + std::string(9, ' ') + " 998");
    EXPECT_EQ(h.rowTrimmed(25), kLegend);
}

TEST(ShellToDos, CallerIsToldBeforeAndAfterAndTheShellTimeIsNotGivenBack) {
    DoorHarness h;
    std::string sentBeforeShell;
    float endsAt = 0;
    h.shell.during = [&] {
        sentBeforeShell = h.lines.record->flushes.empty() ? "" : h.callerBytes();
        EXPECT_EQ(h.lines.record->unflushed, "");
        endsAt = h.door.state.callEndsAt;
        h.clock.advance(120);
    };
    h.press(SpecialKey::Alt('d'));
    EXPECT_EQ(h.run(h.remoteCall("NG", "30")), CallResult::StillWaiting());

    EXPECT_NE(sentBeforeShell.find("\r\n\r\nSysop has dropped to DOS.  Please wait a sec...\r\n"), std::string::npos);
    std::string after = h.callerBytes().substr(sentBeforeShell.size());
    EXPECT_EQ(after, std::string(79, ' ') + "\r\n\r\nSysop has returned from DOS, You may now continue...\r\n \r\n");
    EXPECT_EQ(h.door.state.callEndsAt, endsAt);
    EXPECT_EQ(h.row(24).substr(75, 4), " 27 ");  // 29 minutes left before the shell, 2 spent in it
}

TEST(ShellToDos, CallerWhoHungUpMeanwhileEndsTheCall) {
    DoorHarness h;
    h.shell.during = [&] { h.lines.record->carrier = false; };
    h.press(SpecialKey::Alt('d'));
    EXPECT_EQ(h.run(h.remoteCall()), core::CallEnding::CarrierLost);
    EXPECT_NE(h.screenText().find("Carrier Dropped - Returning to Home Board"), std::string::npos);
    EXPECT_EQ(h.screenText().find("Sysop has returned"), std::string::npos);
}

TEST(ShellToDos, KeyPressedDuringOutputActsBeforeTheNextPieceAndTheOutputGoesOn) {
    DoorHarness h;
    h.console.press(SpecialKey::Alt('d'));  // acts as the title screen starts
    EXPECT_EQ(h.run("LOCAL"), CallResult::StillWaiting());
    EXPECT_EQ(h.shell.runs, 1);
    EXPECT_EQ(h.rowTrimmed(11), std::string(24, ' ') + std::string(4, '\xC4') + " Version 3.2 " + std::string(14, '\xC4'));
    EXPECT_EQ(h.rowTrimmed(14), "                       --> Press [ENTER] to continue <--");
    EXPECT_EQ(h.rowTrimmed(25), kLegend);
}

TEST(ShellToDos, PressedInTheMiddleOfAListingLosesThePieceAboutToBePrintedAndTheListingGoesOn) {
    DoorHarness h;
    directory_testing::WriteDirectory(h.directory, directory_testing::NumberedBoards(2));
    const directory_testing::Board first = directory_testing::NumberedBoard(1);
    bool pressed = false;
    // Alt+D as the board's name is about to follow "BBS: " on the listing's first line.
    h.console.pressWhen = [&]() -> std::optional<SpecialKey> {
        if (pressed || h.rowTrimmed(1) != "BBS:") return std::nullopt;
        pressed = true;
        return SpecialKey::Alt('d');
    };
    h.callerSends("\r").callerSends("v\r");
    EXPECT_EQ(h.run(h.remoteCall("NG")), CallResult::StillWaiting());
    ASSERT_EQ(h.shell.runs, 1);
    const std::string& sent = h.callerBytes();
    std::size_t listing = sent.find("BBS: ");
    ASSERT_NE(listing, std::string::npos);
    // The handler's two line ends close the line begun and leave one empty line before its message.
    EXPECT_EQ(sent.substr(listing).rfind("BBS: \r\n\r\nSysop has dropped to DOS.  Please wait a sec...\r\n", 0), 0u);
    std::size_t back = sent.find("Sysop has returned from DOS, You may now continue...\r\n \r\n     PHONE: ");
    EXPECT_NE(back, std::string::npos);
    EXPECT_EQ(sent.find(first.name), std::string::npos);  // the piece that was waiting is never shown
    EXPECT_NE(sent.find(directory_testing::NumberedBoard(2).name), std::string::npos);  // the listing goes on
}

TEST(ShellToDos, CharacterWaitingInTheOutputTextIsDropped) {
    DoorHarness h;
    h.callerSends("b").press(SpecialKey::Alt('d'));
    EXPECT_EQ(h.run(h.remoteCall("NG")), CallResult::StillWaiting());
    EXPECT_EQ(h.shell.runs, 1);
    // The echo of "b" and the line end of the shell's first empty line (the half-typed line
    // still suppresses the line end of the other): the "b" that ReadLine kept is not printed again.
    EXPECT_NE(h.callerBytes().find("<--\r\nb\r\nSysop has dropped to DOS."), std::string::npos);
}

}  // namespace
