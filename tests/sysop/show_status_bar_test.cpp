// The status bar: two black-on-white rows under the scrolling region, fields at fixed columns.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "sysop/hot_key_handlers.h"
#include "support/door_harness.h"

namespace {

using testing_support::DoorHarness;

// A row of 80 columns with texts placed at columns counted from 1.
std::string RowWith(const std::vector<std::pair<int, std::string>>& texts) {
    // The row stays 80 wide only if each text fits: one that runs past column 80 makes it longer,
    // and a column above 81 throws. Where texts overlap, the later one wins.
    std::string row(80, ' ');
    for (const auto& [column, text] : texts) row.replace(column - 1, text.size(), text);
    return row;
}

// Draws the bar straight from door state that the test sets, without running a call.
class StatusBar : public ::testing::Test {
protected:
    void draw(const std::string& userName, long secondsLeft) {
        auto& s = h.door.state;
        s.programName = "Norvika Door";
        s.programVersion = "3.20";
        s.userName = userName;
        s.baudText = "2400";
        // Counted from the harness's clock, so a negative number of seconds gives a call whose
        // time is already over.
        s.callEndsAt = static_cast<float>(h.clock.secondsOfDay + secondsLeft);
        sysop::ShowStatusBar(h.door);
    }
    DoorHarness h;
};

const std::string kTitle = "Norvika Door 3.20";

struct BarCase {
    const char* what;
    std::string userName;
    long secondsLeft;
    std::string row24;
};

TEST_F(StatusBar, Row24PlacesNameTitleRateAndMinutes) {
    const std::string name29(29, 'n');  // ends at column 30, just before the title
    const std::string name30(30, 'n');  // reaches the title's column
    const std::string name70(70, 'n');
    // The title normally starts at column 31. A 30-letter name fills columns 2 to 31, so the title
    // moves to 33, one blank after it. A 70-letter name leaves no room for the title and is cut to
    // 57 letters, ending at column 58 with a blank before the rate. Minutes are rounded down: 1830
    // seconds show 30, and -90 show -2, whose sign takes the place of the leading blank.
    const std::vector<BarCase> cases = {
        {"short name, centred title", "Sysop", 30 * 60 + 30, RowWith({{2, "Sysop"}, {31, kTitle}, {60, "(2400)"}, {76, " 30"}})},
        {"name ending before the title column", name29, 600, RowWith({{2, name29}, {31, kTitle}, {60, "(2400)"}, {76, " 10"}})},
        {"name pushing the title", name30, 600, RowWith({{2, name30}, {33, kTitle}, {60, "(2400)"}, {76, " 10"}})},
        {"name cut before the rate", name70, 600, RowWith({{2, name70.substr(0, 57)}, {60, "(2400)"}, {76, " 10"}})},
        {"time already over", "Sysop", -90, RowWith({{2, "Sysop"}, {31, kTitle}, {60, "(2400)"}, {76, "-2"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases redraw over one another on the same screen, so each also shows that nothing of
        // the previous, perhaps longer, name is left.
        draw(c.userName, c.secondsLeft);
        EXPECT_EQ(h.row(24), c.row24);
    }
}

TEST_F(StatusBar, LegendBothRowsBlackOnWhiteAndOutputKeptAbove) {
    draw("Sysop", 600);
    EXPECT_EQ(h.row(25), RowWith({{2, "[ALT-D]=Drop to DOS"}, {24, "[F10]=Return to BBS"}, {49, "[F7]=Chat"},
                                  {63, "[F2]=User's Stats"}}));
    const auto& screen = h.door.screen;
    for (int r = 24; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            // Blank cells are checked too, since the bar has to be one unbroken band across both
            // rows.
            EXPECT_EQ(screen.cell(r, c).foreground, 0) << r << "," << c;
            EXPECT_EQ(screen.cell(r, c).background, 15) << r << "," << c;
        }
    // The minutes are remembered exactly as drawn, with the blank that stands for the sign.
    EXPECT_EQ(h.door.output.shownMinutesText, " 10");
    // The region ends at row 23, so scrolling output cannot move the two rows of the bar.
    EXPECT_EQ(screen.regionTop(), 1);
    EXPECT_EQ(screen.regionBottom(), 23);
    // Drawing on rows 24 and 25 must not leave the cursor there, or the next output would land in
    // the bar.
    EXPECT_EQ(screen.row(), 1);
    EXPECT_EQ(screen.column(), 1);
    EXPECT_TRUE(screen.cursorVisible());
    EXPECT_EQ(h.door.output.outputText, "");
}

}  // namespace
