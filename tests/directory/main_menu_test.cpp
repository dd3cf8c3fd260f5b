// The main menu: its box, and the rule that only the whole answer chooses.
#include <gtest/gtest.h>

#include "directory/box_characters.h"
#include "directory_fixtures.h"

namespace {

using directory::Blanks;
using directory::Repeat;
using directory_testing::Look;
using directory_testing::LookOfRow;
using testing_support::DoorHarness;
using testing_support::CallResult;

// A string rather than a char, as is V, because " " + V below would be pointer arithmetic on the
// literal if V were a char.
const std::string H(1, '\xC4');
const std::string V(1, '\xB3');
const std::string kShadow = " \xDB";

// The snapshot is queued before run starts and taken inside it, once the answer's keys are used
// up. The reference to `shown` stays valid because run returns before this function does. The
// first "\r" leaves the title.
std::string MenuShown(DoorHarness& h, const std::string& answer) {
    std::string shown;
    h.keys("\r").keys(answer + "\r").then([&] { shown = h.screenText(); });
    h.run("LOCAL");
    return shown;
}

TEST(MainMenu, BoxIsDrawnInItsColoursAndColumns) {
    DoorHarness h;
    h.keys("\r");
    // The keys run out at the menu, so run comes back with the door waiting there and its screen
    // can be checked.
    EXPECT_EQ(h.run("LOCAL"), CallResult::StillWaiting());

    for (int r = 1; r <= 5; ++r) EXPECT_EQ(h.rowTrimmed(r), "") << r;
    // 23 blanks, the corner, one line, 18 characters of title, a blank, nine lines and the corner
    // make 54 columns, the width of the rows below. This top row alone has no shadow beside it.
    EXPECT_EQ(LookOfRow(h, 6), Look({{Blanks(23) + "\xDA" + H, 'R'},
                                     {" Norvika Door 3.20", 'W'},
                                     {" " + Repeat('\xC4', 9) + "\xBF", 'R'}}));
    const auto empty = Look({{Blanks(23) + V + Blanks(29) + V, 'R'}, {kShadow, 'W'}});
    EXPECT_EQ(LookOfRow(h, 7), empty);
    // Between the bars stand 2 + 1 + 25 + 1 = 29 characters, as many as in the empty row. The four
    // choices alternate 'C' text with a 'W' letter and the reverse.
    EXPECT_EQ(LookOfRow(h, 8), Look({{Blanks(23) + V, 'R'}, {" <", 'C'}, {"A", 'W'},
                                     {">dd a BBS to the Listing ", 'C'}, {" " + V, 'R'}, {kShadow, 'W'}}));
    EXPECT_EQ(LookOfRow(h, 9), Look({{Blanks(23) + V, 'R'}, {" <", 'W'}, {"V", 'C'},
                                     {">iew the BBS Listing     ", 'W'}, {" " + V, 'R'}, {kShadow, 'W'}}));
    EXPECT_EQ(LookOfRow(h, 10), Look({{Blanks(23) + V, 'R'}, {" <", 'C'}, {"S", 'W'},
                                      {">earch Menu              ", 'C'}, {" " + V, 'R'}, {kShadow, 'W'}}));
    EXPECT_EQ(LookOfRow(h, 11), Look({{Blanks(23) + V, 'R'}, {" <", 'W'}, {"Q", 'C'},
                                      {">uit back to BBS         ", 'W'}, {" " + V, 'R'}, {kShadow, 'W'}}));
    EXPECT_EQ(LookOfRow(h, 12), empty);
    EXPECT_EQ(LookOfRow(h, 13), Look({{Blanks(23) + "\xC0" + Repeat('\xC4', 29) + "\xD9", 'R'}, {kShadow, 'W'}}));
    // The lower shadow starts one column right of the box and runs over columns 25 to 56, ending
    // under the side shadow.
    EXPECT_EQ(LookOfRow(h, 14), Look({{Blanks(24) + Repeat('\xDF', 32), 'W'}}));
    EXPECT_EQ(h.row(6)[23], '\xDA');   // column 24
    EXPECT_EQ(h.row(8)[55], '\xDB');   // column 56
    EXPECT_EQ(h.rowTrimmed(15), "");
    EXPECT_EQ(LookOfRow(h, 16), Look({{"     Enter Choice >>>", 'C'}}));
    EXPECT_EQ(h.door.screen.row(), 16);
    EXPECT_EQ(h.door.screen.column(), 22);  // the answer follows the prompt, in White
    EXPECT_EQ(h.door.screen.foreground(), 15);
}

TEST(MainMenu, OnlyTheWholeAnswerChooses) {
    struct Case {
        std::string answer;
        std::string shows;
    };
    // The newline asks for a row that ends at the prompt, so a prompt with a rejected answer still
    // behind it does not match. Case matters too: the search menu's prompt is in capitals.
    const std::string menu = "     Enter Choice >>>\n";
    const Case cases[] = {
        {"a", "Do you wish to Add a New BBS to the Listing? (Y/N)"},
        {"A", "Do you wish to Add a New BBS to the Listing? (Y/N)"},
        {"v", "--> Press [ENTER] to continue <--"},
        {"s", "ENTER CHOICE >>>"},
        {"S", "ENTER CHOICE >>>"},
        {"A ", menu},
        {" A", menu},
        {"Add", menu},
        {"", menu},
        {"x", menu},
        {"vs", menu},
    };
    for (const Case& c : cases) {
        DoorHarness h;
        std::string shown = MenuShown(h, c.answer);
        EXPECT_NE(shown.find(c.shows), std::string::npos) << "answer [" << c.answer << "]:\n" << shown;
    }
}

TEST(MainMenu, QuitEndsTheCallNormally) {
    // Declared as std::string because the list holds plain literals, which could not be joined to
    // "\r" with +.
    for (const std::string answer : {"q", "Q"}) {
        DoorHarness h;
        h.keys("\r" + answer + "\r");
        EXPECT_EQ(h.run("LOCAL"), core::CallEnding::Quit) << answer;
        EXPECT_TRUE(h.directory.exists("NORVIKA.BBS")) << answer;
    }
}

}  // namespace
