// The title screen of a local call as the sysop sees it on an xterm of 80 x 25.
#include <string>

#include <gtest/gtest.h>

#include "e2e/pty_terminal.h"

namespace e2e {
namespace {

const std::string kPrompt = "--> Press [ENTER] to continue <--";
const std::string kRuleCharacter = "─";

std::string Repeat(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
}

bool IsBoxDrawing(const std::string& character) {
    // U+2500 to U+257F, three bytes in UTF-8: E2 94 80 to E2 95 BF.
    return character.size() == 3 && character[0] == '\xE2' && (character[1] == '\x94' || character[1] == '\x95');
}

// Waits until the whole title screen is there: curses draws from the top down, the minutes figure last.
testing::AssertionResult WaitForTitle(PtyTerminal& door) {
    bool drawn = door.waitFor(
        [&] { return door.rowTrimmed(14).find(kPrompt) != std::string::npos && door.rowTrimmed(24) != ""; });
    if (drawn) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no title screen:\n" << door.screenText();
}

// Pieces are printed colour by colour, so the colours of all of them matter.
struct TitleCell {
    int row;
    int column;
    int colour;
};

class TitleScreen : public testing::Test {
protected:
    void SetUp() override {
        door.start({"LOCAL"});
        ASSERT_TRUE(WaitForTitle(door));
    }

    PtyTerminal door;
};

TEST_F(TitleScreen, DrawsRulesBannerAndVersionWhereTheyBelong) {
    std::string rule = std::string(12, ' ') + Repeat(kRuleCharacter, 55) + std::string(13, ' ');
    EXPECT_EQ(door.rowTrimmed(1), "");
    EXPECT_EQ(door.row(2), rule);
    EXPECT_EQ(door.row(8), rule);
    for (int row = 3; row <= 7; ++row) {
        SCOPED_TRACE("banner row " + std::to_string(row));
        EXPECT_EQ(door.row(row).substr(0, 15), std::string(15, ' '));
        for (int column = 16; column <= kColumns; ++column) {
            std::string c = door.character(row, column);
            EXPECT_TRUE(c == " " || IsBoxDrawing(c)) << "column " << column << ": '" << c << "'";
            if (column > 65) {
                EXPECT_EQ(c, " ") << "column " << column;
            }
        }
    }
    EXPECT_EQ(door.rowTrimmed(3).substr(15, 3 * 3 + 1), "┌┐ ┬");
    EXPECT_EQ(door.rowTrimmed(11),
              std::string(24, ' ') + Repeat(kRuleCharacter, 4) + " Version 3.2 " + Repeat(kRuleCharacter, 14));
    for (int row : {9, 10, 12, 13}) EXPECT_EQ(door.rowTrimmed(row), "") << "row " << row;
    EXPECT_EQ(door.rowTrimmed(14), std::string(23, ' ') + kPrompt);
}

TEST_F(TitleScreen, ShowsEachPieceInItsColourOnBlack) {
    const TitleCell cells[] = {
        {2, 13, 11},  {2, 67, 11},  {8, 13, 11},            // rules in cyan
        {3, 16, 14},  {7, 16, 14},                          // banner in yellow
        {11, 25, 12}, {11, 30, 15}, {11, 42, 12},           // red rule, white version, red rule
        {14, 24, 14}, {14, 34, 15}, {14, 35, 12}, {14, 40, 15}, {14, 42, 14},  // the prompt's five pieces
    };
    for (const auto& cell : cells) EXPECT_TRUE(door.hasColours(cell.row, cell.column, cell.colour, 0));
}

TEST_F(TitleScreen, ShowsMinutesLeftBlackOnWhiteAtTheFootAndWaitsWithTheCursorBelowThePrompt) {
    EXPECT_EQ(door.row(24).substr(75, 4), " 998");
    for (int column = 76; column <= 79; ++column) EXPECT_TRUE(door.hasColours(24, column, 0, 15));
    // The cursor goes to its place after the frame is drawn.
    door.waitFor([&] { return door.cursor().row == 15; });
    CursorPosition cursor = door.cursor();
    EXPECT_EQ(cursor.row, 15);
    EXPECT_EQ(cursor.column, 1);
    EXPECT_TRUE(cursor.visible);
    EXPECT_FALSE(door.ended());
}

TEST_F(TitleScreen, EnterLeadsOnFromTheTitle) {
    std::string title = door.screenText();
    door.send("\r");
    ASSERT_TRUE(door.waitFor([&] { return door.screenText() != title || door.ended(); })) << title;
    // Until there is a main menu, Enter ends the call in order; once there is, its screen replaces the title.
    if (door.waitForText("Now Returning to BBS", std::chrono::milliseconds(500))) {
        EXPECT_EQ(door.waitForExit(), 0);
        int last = 16;
        while (last < 23 && door.rowTrimmed(last) != "Now Returning to BBS") ++last;
        EXPECT_EQ(door.rowTrimmed(last - 1), "Closing Norvika Door") << door.screenText();
        EXPECT_EQ(door.rowTrimmed(last), "Now Returning to BBS") << door.screenText();
    } else {
        EXPECT_FALSE(door.ended()) << "status " << door.waitForExit().value_or(-1) << "\n" << door.screenText();
        EXPECT_EQ(door.screenText().find(kPrompt), std::string::npos) << door.screenText();
    }
}

// In a locale without UTF-8 the terminal gets no byte above 127, and every character still takes its cell.
TEST(TitleScreenInPlainLocale, UsesAsciiLookAlikes) {
    PtyTerminal door;
    door.start({"LOCAL"}, {}, kPlainLocale);
    ASSERT_TRUE(WaitForTitle(door));
    for (unsigned char byte : door.output()) ASSERT_LT(byte, 128) << "a byte above 127 reached the terminal";
    std::string rule = door.character(2, 13);
    EXPECT_NE(rule, " ");
    EXPECT_EQ(door.row(2), std::string(12, ' ') + Repeat(rule, 55) + std::string(13, ' '));
    EXPECT_EQ(door.row(8), door.row(2));
    EXPECT_NE(door.character(3, 16), " ");
    EXPECT_EQ(door.row(3).substr(0, 15), std::string(15, ' '));
    EXPECT_EQ(door.row(24).substr(75, 4), " 998");
}

}  // namespace
}  // namespace e2e
