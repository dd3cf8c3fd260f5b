// The door's 80 x 25 screen model: printing, wrapping, scrolling and the PC console controls.
#include <string>

#include <gtest/gtest.h>

#include "platform/terminal/text_screen.h"

namespace {

using platform::TextScreen;

// On a blank row find_last_not_of gives npos, and adding 1 wraps it to 0, so the result is an
// empty string.
std::string Trimmed(const TextScreen& screen, int row) {
    std::string text = screen.rowText(row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Rows and columns count from 1, so the top left corner is 1, 1.
void ExpectCursor(const TextScreen& screen, int row, int column) {
    EXPECT_EQ(screen.row(), row);
    EXPECT_EQ(screen.column(), column);
}

TEST(TextScreen, CharacterInColumn80LeavesTheCursorThereUntilTheNextOne) {
    TextScreen screen;
    screen.print(std::string(80, 'a'));
    ExpectCursor(screen, 1, 80);
    // The wrap was put off until now: the b is what moves the cursor to row 2, where it lands in
    // column 1.
    screen.print("b");
    EXPECT_EQ(screen.rowText(1), std::string(80, 'a'));
    EXPECT_EQ(Trimmed(screen, 2), "b");
    ExpectCursor(screen, 2, 2);
}

TEST(TextScreen, LineOfExactly80CharactersAndItsLineEndTakeOneRow) {
    TextScreen screen;
    screen.print(std::string(80, 'a'));
    // The line end uses up the pending wrap. If both counted, the b would land on row 3 and leave
    // an empty row between.
    screen.newLine();
    screen.print("b");
    EXPECT_EQ(Trimmed(screen, 2), "b");
    ExpectCursor(screen, 2, 2);
}

TEST(TextScreen, ScrollingStaysInsideTheRegion) {
    TextScreen screen;
    screen.locate(24, 1);
    screen.print("status bar");
    // Setting the region also has to take the cursor off row 24, or the first line would be
    // printed behind the status bar.
    screen.setRegion(1, 23);
    for (int line = 1; line <= 25; ++line) {
        screen.print("line " + std::to_string(line));
        screen.newLine();
    }
    EXPECT_EQ(Trimmed(screen, 1), "line 4");
    EXPECT_EQ(Trimmed(screen, 22), "line 25");
    EXPECT_EQ(Trimmed(screen, 23), "");
    EXPECT_EQ(Trimmed(screen, 24), "status bar");
    ExpectCursor(screen, 23, 1);
}

TEST(TextScreen, WrapOnTheRegionsLastRowScrollsTheRegion) {
    TextScreen screen;
    screen.setRegion(3, 5);
    // Row 1 lies outside the region but can still be reached with locate; scrolling must leave it
    // alone.
    screen.locate(1, 1);
    screen.print("above");
    screen.locate(5, 1);
    // 81 characters for an 80-column row: the x and 79 y's fill row 5, and the last y wraps. That
    // scrolls the full row up to row 4 and leaves the single y on row 5.
    screen.print("x" + std::string(80, 'y'));
    EXPECT_EQ(Trimmed(screen, 1), "above");
    EXPECT_EQ(Trimmed(screen, 4), "x" + std::string(79, 'y'));
    EXPECT_EQ(Trimmed(screen, 5), "y");
    ExpectCursor(screen, 5, 2);
}

TEST(TextScreen, ClearRegionKeepsTheRowsOutsideItAndClearAllDoesNot) {
    TextScreen screen;
    screen.locate(24, 1);
    screen.print("bar");
    screen.setRegion(1, 23);
    screen.print("text");
    screen.setColour(14, 1);
    screen.clearRegion();
    EXPECT_EQ(Trimmed(screen, 1), "");
    EXPECT_EQ(screen.cell(1, 1).background, 1);  // cleared in the current colours
    EXPECT_EQ(Trimmed(screen, 24), "bar");
    ExpectCursor(screen, 1, 1);

    // Ignores the region: the bar on row 24 goes as well, and even the last cell of row 25 takes
    // the current background.
    screen.clearAll();
    EXPECT_EQ(Trimmed(screen, 24), "");
    EXPECT_EQ(screen.cell(25, 80).background, 1);
    ExpectCursor(screen, 1, 1);
}

struct ControlCase {
    const char* name;
    std::string bytes;  // printed from row 5, column 10, with rows 3 to 20 as the region
    int row;
    int column;
};

TEST(TextScreen, ControlCharactersMoveTheCursorAsOnThePcConsole) {
    // A tab from column 10 fills up to column 16 and leaves the cursor at 17. Four steps up from
    // row 5 stop at row 3, where the region begins.
    const ControlCase cases[] = {
        {"bell does not move", "\x07", 5, 10},
        {"tab to the next multiple of 8", "\x09", 5, 17},
        {"line feed", "\x0a", 6, 1},
        {"carriage return ends the line", "\x0d", 6, 1},
        {"11 homes to the region's top", "\x0b", 3, 1},
        {"12 clears the region", "\x0c", 3, 1},
        {"28 right", "\x1c\x1c", 5, 12},
        {"29 left", "\x1d", 5, 9},
        {"30 up, not past the region's top", "\x1e\x1e\x1e\x1e", 3, 10},
        {"31 down", "\x1f", 6, 10},
    };
    for (const ControlCase& c : cases) {
        // A new screen for each character, so that every row starts at the same place with nothing
        // printed.
        TextScreen screen;
        screen.setRegion(3, 20);
        screen.locate(5, 10);
        screen.print(c.bytes);
        EXPECT_EQ(screen.row(), c.row) << c.name;
        EXPECT_EQ(screen.column(), c.column) << c.name;
        EXPECT_EQ(Trimmed(screen, 5), "") << c.name << ": a control character printed nothing";
    }
}

TEST(TextScreen, BellIsCountedAndOtherLowBytesArePrintedAsGlyphs) {
    TextScreen screen;
    screen.print("\x07\x07");
    EXPECT_EQ(screen.bells(), 2);
    // Character 8 is a glyph here and not a backspace: all three bytes take a cell.
    screen.print(std::string("\x01\x08\x1b", 3));
    EXPECT_EQ(Trimmed(screen, 1), "\x01\x08\x1b");
    screen.print(std::string(1, '\0'));
    // The zero byte takes the fourth cell after the three glyphs. It is stored as 0 and not as a
    // blank.
    EXPECT_EQ(screen.cell(1, 4).character, 0);
}

TEST(TextScreen, Character29BlankCharacter29RubsOutTheLastCharacter) {
    // Left, blank, left: after abc the cursor is in column 4, moves to 3, overwrites the c, which
    // puts it in 4 again, and goes back to 3.
    const std::string erase = "\x1d \x1d";
    TextScreen screen;
    screen.print("abc" + erase);
    EXPECT_EQ(Trimmed(screen, 1), "ab");
    ExpectCursor(screen, 1, 3);

    // The last character of a full row is the one rubbed out, and the row does not wrap.
    screen.locate(2, 1);
    // The z fills column 80 and the cursor stays there with a wrap pending. Character 29 must
    // cancel that wrap without moving to column 79, or the blank would hit the wrong cell.
    screen.print(std::string(79, 'x') + "z" + erase);
    EXPECT_EQ(Trimmed(screen, 2), std::string(79, 'x'));
    ExpectCursor(screen, 2, 80);
    // Shows that no wrap is left over: the q goes into column 80 of the same row.
    screen.print("q");
    EXPECT_EQ(screen.rowText(2), std::string(79, 'x') + "q");
    EXPECT_EQ(Trimmed(screen, 3), "");
}

}  // namespace
