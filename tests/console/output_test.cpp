// Console output: mirrored pieces, colour codes, line ends, paging and the minutes-left figure.
#include <gtest/gtest.h>

#include "console/output.h"
#include "support/door_harness.h"

namespace {

using console::ConsoleColour;
using testing_support::DoorHarness;
using testing_support::CallResult;

// Numbers the lines from 1 so that a test can tell from the screen where a pause fell. Each line
// goes through EndLine, which is where lines are counted for paging.
void PrintLines(core::Door& door, int count) {
    for (int i = 1; i <= count; ++i) {
        console::Print(door, "line " + std::to_string(i), ConsoleColour::Green);
        console::EndLine(door);
    }
}

// The second piece has the same colour as the first and still gets its own code: the colour last
// sent is not used to leave a code out.
TEST(Output, GraphicsOnSendsAColourCodeBeforeEveryPieceAndClearScreenSendsItsCode) {
    DoorHarness h;
    h.startRemote(true);
    h.call([](core::Door& d) {
        console::ClearScreen(d);
        console::Print(d, "Hello ", ConsoleColour::Yellow);
        console::Print(d, "there", ConsoleColour::Yellow);
        console::EndLine(d);
    });
    EXPECT_EQ(h.callerBytes(), "\x1b[2J\x1b[H\x1b[1;33;40mHello \x1b[1;33;40mthere\r\n");
    EXPECT_EQ(h.rowTrimmed(1), "Hello there");
    EXPECT_EQ(h.door.screen.cell(1, 1).foreground, 14);
}

// Without graphics, clearing the screen sends the caller nothing at all, and colours are dropped.
TEST(Output, GraphicsOffSendsPlainTextAndNoticesEndWithCarriageReturnAlone) {
    DoorHarness h;
    h.startRemote(false);
    h.call([](core::Door& d) {
        console::ClearScreen(d);
        console::Print(d, "plain", ConsoleColour::Red);
        console::EndLine(d);
        console::ShowNotice(d, "notice");
    });
    EXPECT_EQ(h.callerBytes(), "plain\r\nnotice\r");
    EXPECT_EQ(h.rowTrimmed(2), "notice");
}

// Pieces are held back until the line end flushes them, so the record shows one flush holding all
// three, each with its colour code.
TEST(Output, ALineGoesToTheCallerInOneWrite) {
    DoorHarness h;
    h.startRemote(true);
    h.call([](core::Door& d) {
        console::Print(d, "A", ConsoleColour::Red);
        console::Print(d, "B", ConsoleColour::Blue);
        console::Print(d, "C", ConsoleColour::Cyan);
        console::EndLine(d);
    });
    ASSERT_EQ(h.lines.record->flushes.size(), 1u);
    EXPECT_EQ(h.lines.record->flushes[0], "\x1b[1;31;40mA\x1b[1;34;40mB\x1b[1;36;40mC\r\n");
}

TEST(Output, LocalCallSendsNothingAndNeverTestsTheCarrier) {
    DoorHarness h;
    h.startLocal();
    h.lines.record->carrier = false;
    EXPECT_EQ(h.call([](core::Door& d) { PrintLines(d, 3); }), CallResult::Returned());
    EXPECT_TRUE(h.callerBytes().empty());
}

// A piece is written even though the carrier has already gone, so "second" still appears among the
// bytes; the call ends before "third" is written.
TEST(Output, CarrierLostAfterAPieceEndsTheCallBeforeTheNextPiece) {
    DoorHarness h;
    h.startRemote(false);
    EXPECT_EQ(h.call([&](core::Door& d) {
        console::Print(d, "first", ConsoleColour::Red);
        h.lines.record->carrier = false;
        console::Print(d, "second", ConsoleColour::Red);
        console::Print(d, "third", ConsoleColour::Red);
    }), core::CallEnding::CarrierLost);
    EXPECT_EQ(h.callerBytes(), "firstsecond");
    EXPECT_NE(h.screenText().find("Carrier Dropped - Returning to Home Board"), std::string::npos);
}

TEST(Paging, ThirtyLinesPauseOnceAfterTheTwentyThird) {
    DoorHarness h;
    h.startLocal();
    // Only one Enter is supplied, enough for a single pause; a second pause would leave the call
    // waiting instead of returning.
    h.keys("\r");
    ASSERT_EQ(h.call([](core::Door& d) { PrintLines(d, 30); }), CallResult::Returned());
    EXPECT_EQ(h.waiter.waits, 1);
    // The prompt follows line 23; the last lines have scrolled the text area.
    std::string screen = h.screenText();
    EXPECT_NE(screen.find("line 23\n                       --> Press [ENTER] to continue <--\n\nline 24"),
              std::string::npos);
    EXPECT_NE(screen.find("line 30"), std::string::npos);
    // The pause sets the count back to zero, which leaves 30 - 23 = 7 lines.
    EXPECT_EQ(h.door.output.linesSincePause, 7);
}

// The 40 lines would pass the limit of 23, but the clear in the middle leaves two runs of 20. No
// key is supplied, and no wait may happen.
TEST(Paging, ClearScreenRestartsTheCount) {
    DoorHarness h;
    h.startLocal();
    ASSERT_EQ(h.call([](core::Door& d) {
        PrintLines(d, 20);
        console::ClearScreen(d);
        PrintLines(d, 20);
    }), CallResult::Returned());
    EXPECT_EQ(h.waiter.waits, 0);
}

// The flag holds for one line end only: EndLine clears it again. The line counts for paging even
// though the cursor stays at column 9, just after the eight characters of the prompt.
TEST(Output, SuppressedLineEndLeavesTheCursorAfterThePromptAndCountsALine) {
    DoorHarness h;
    h.startRemote(false);
    h.call([](core::Door& d) {
        console::Print(d, "Choice >", ConsoleColour::Cyan);
        d.output.suppressLineEnd = true;
        console::EndLine(d);
    });
    EXPECT_EQ(h.door.screen.row(), 1);
    EXPECT_EQ(h.door.screen.column(), 9);
    EXPECT_EQ(h.callerBytes(), "Choice >");
    EXPECT_EQ(h.door.output.linesSincePause, 1);
    EXPECT_FALSE(h.door.output.suppressLineEnd);
}

// EndLine redraws the figure first and prints the waiting outputText afterwards. The redraw goes
// to row 24, outside the text region, so it has to put back the cursor, its visibility and the
// region's bottom row. The new " 9" is shorter than " 10", hence the blank over the old last
// digit.
TEST(MinutesFigure, RedrawnOnlyWhenItChangesWithTheOldDigitsBlankedAndTheCursorKept) {
    DoorHarness h;
    h.startLocal("11");  // 10 minutes from now
    h.call([](core::Door& d) { console::EndLine(d); });
    EXPECT_EQ(h.row(24).substr(75, 4), " 10 ");
    h.clock.advance(60);
    h.call([](core::Door& d) {
        console::Print(d, "abc", ConsoleColour::Red);
        d.output.outputText = "xyz";
        console::EndLine(d);
    });
    EXPECT_EQ(h.row(24).substr(75, 4), " 9  ");
    EXPECT_EQ(h.door.screen.cell(24, 76).background, 15);
    EXPECT_EQ(h.rowTrimmed(2), "abcxyz");
    EXPECT_EQ(h.door.screen.cell(2, 4).foreground, 11);  // text after a redraw is in Cyan
    EXPECT_EQ(h.door.screen.cell(2, 1).foreground, 12);
    EXPECT_EQ(h.door.screen.row(), 3);
    EXPECT_TRUE(h.door.screen.cursorVisible());
    EXPECT_EQ(h.door.screen.regionBottom(), 23);
}

// The figure belongs to the sysop's row alone; the caller receives nothing but the line end.
TEST(MinutesFigure, NeverSentToTheCaller) {
    DoorHarness h;
    h.startRemote(false, "30");
    h.call([](core::Door& d) { console::EndLine(d); });
    EXPECT_EQ(h.row(24).substr(75, 4), " 29 ");
    EXPECT_EQ(h.callerBytes(), "\r\n");
}

// Five digits fill columns 76 to 80 completely, leaving no room for the usual leading blank.
// Writing past column 80 could wrap and scroll, which would push "top line" off row 1.
TEST(MinutesFigure, AFigureTooLongForFourColumnsNeverScrollsTheTextArea) {
    DoorHarness h;
    h.startLocal("32767");  // a common "no limit" in drop files
    h.call([](core::Door& d) {
        console::Print(d, "top line", ConsoleColour::Red);
        console::EndLine(d);
    });
    EXPECT_EQ(h.rowTrimmed(1), "top line");
    EXPECT_EQ(h.row(24).substr(75, 5), "32766");
    EXPECT_EQ(h.rowTrimmed(23), "");
    // Moves the end of the call rather than the clock: 32766 * 60 s were left, and taking away all
    // but 600 s leaves 10 minutes.
    h.door.state.callEndsAt -= 32766 * 60 - 600;  // 10 minutes left: back to four columns
    h.call([](core::Door& d) { console::EndLine(d); });
    EXPECT_EQ(h.row(24).substr(75, 5), " 10  ");  // the fifth column blanked too
}

// After 80 characters the cursor rests at the end of row 2 and the wrap comes only with the next
// character. The redraw happens just then, so putting back row and column is not enough: without
// the owed wrap, "next" would start over the last "a" instead of on row 3. Suppressing the line
// end keeps a further line feed out of the picture.
TEST(MinutesFigure, ARedrawAfterALineOfEightyCharactersKeepsTheWrapItOwes) {
    DoorHarness h;
    h.startLocal("11");
    h.call([](core::Door& d) { console::EndLine(d); });
    h.clock.advance(60);  // the figure changes at the next line end
    h.call([](core::Door& d) {
        console::Print(d, std::string(80, 'a'), ConsoleColour::Red);
        d.output.outputText = "next";
        d.output.suppressLineEnd = true;
        console::EndLine(d);
    });
    EXPECT_EQ(h.row(2), std::string(80, 'a'));
    EXPECT_EQ(h.rowTrimmed(3), "next");
}

}  // namespace
