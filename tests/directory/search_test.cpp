// The search menu and its three searches: which entries are shown, once each, and where each
// search ends.
#include <gtest/gtest.h>

#include "directory/box_characters.h"
#include "directory_fixtures.h"

namespace {

using directory::Blanks;
using directory::Repeat;
using directory_testing::Board;
using directory_testing::Look;
using directory_testing::LookOfRow;
using testing_support::DoorHarness;

// Compared with trimmed rows, so the leading blanks count and no trailing blank may be written
// here.
const std::string kSearchPrompt = "  ENTER CHOICE >>>";
const std::string kStringQuestion = "ENTER STRING TO SEARCH FOR:";
const std::string kAreaQuestion = "ENTER AREA CODE TO SEARCH FOR:";
const std::string kContinueOrQuit = "       --> Press [ENTER] to Continue or <Q> to quit <--";

// The defaults let a test give only what it searches by; the default number falls in area code
// 212.
Board Named(const std::string& name, const std::string& phone = "212-555-0100", const std::string& type = "WILDCAT") {
    Board b;
    b.name = name;
    b.phone = phone;
    b.type = type;
    return b;
}

// What a search showed: the name on each hit's screen, and the screen it ended on.
struct SearchRun {
    std::vector<std::string> hits;
    std::string endedAt;
    // Starts as true, so a test that expects a closed file fails if the look at the door never
    // took place.
    bool fileOpenAtEnd = true;
};

// Starts the search menu, types the keys, then goes on (or answers `atHit`) at every hit.
SearchRun Search(const std::vector<Board>& boards, const std::string& keys, const std::string& atHit = "") {
    // The keys are typed after those that lead to the search menu. At a hit the name is noted and
    // the answer is queued; at another screen nothing is queued, and the run ends where the door
    // is left waiting.
    DoorHarness h;
    directory_testing::WriteDirectory(h.directory, boards);
    SearchRun run;
    h.keys("\rs\r" + keys);
    // Twelve looks cover the longest search here, nine hits and the screen after them. A test with
    // more hits than that needs a higher bound.
    for (int i = 0; i < 12; ++i) {
        h.then([&] {
            // Looked at while the door waits: once the script runs out, the unwinding closes the file.
            run.fileOpenAtEnd = directory_testing::DirectoryFileIsOpen(h.directory);
            if (h.rowTrimmed(8) != kContinueOrQuit) return;
            // The name follows the five characters of "BBS: " in a field of 30. If the field is
            // blank, find_last_not_of gives npos, npos + 1 is 0, and the erase leaves an empty
            // name.
            std::string name = h.row(3).substr(5, 30);
            run.hits.push_back(name.erase(name.find_last_not_of(' ') + 1));
            // One string per key, as a keyboard delivers them. With an empty atHit this is Enter
            // alone, which goes on to the next hit; "q" becomes Q and then Enter.
            for (char c : atHit + "\r") h.console.keys.push_back(std::string(1, c));
        });
    }
    h.run("LOCAL");
    // The two menus are told by the row their prompt stands on. What remains is one of the
    // questions, which a cleared screen shows on row 3.
    if (h.rowTrimmed(18) == kSearchPrompt) run.endedAt = "search menu";
    else if (h.rowTrimmed(16) == "     Enter Choice >>>") run.endedAt = "main menu";
    else run.endedAt = h.rowTrimmed(3);
    return run;
}

const std::string V(1, '\xB3');
const std::string kShadow = " \xDB";

TEST(SearchMenu, BoxIsDrawnInItsColoursAndColumns) {
    DoorHarness h;
    h.keys("\rs\r");
    h.run("LOCAL");
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(h.rowTrimmed(r), "");
    // The box is 25 columns wide from column 27: a side, 23 columns inside, a side. Here the
    // inside is a blank, 21 line characters and a blank.
    const auto separator = Look({{Blanks(26) + V + " " + Repeat('\xC4', 21) + " " + V, 'B'}, {kShadow, 'W'}});
    // Builds the expected look of one option. Its inside is 3 characters of lead, the key, a label
    // of 18 and a blank, 23 in all, so a new label has to be padded to 18. The key's colour is the
    // reverse of the text around it, and the pair swaps from one option to the next.
    auto option = [&](char lead, const std::string& key, char keyColour, const std::string& label, char labelColour) {
        return Look({{Blanks(26) + V, 'B'}, {"  <", lead}, {key, keyColour}, {label, labelColour}, {" " + V, 'B'},
                     {kShadow, 'W'}});
    };
    EXPECT_EQ(LookOfRow(h, 5), Look({{Blanks(26) + "\xDA\xC4", 'B'}, {" Norvika Door 3.20", 'Y'},
                                     {" " + Repeat('\xC4', 3) + "\xBF", 'B'}}));
    EXPECT_EQ(LookOfRow(h, 6), separator);
    EXPECT_EQ(LookOfRow(h, 7), Look({{Blanks(26) + V, 'B'}, {"  Search by:          ", 'G'}, {" " + V, 'B'},
                                     {kShadow, 'W'}}));
    EXPECT_EQ(LookOfRow(h, 8), Look({{Blanks(26) + V + Blanks(23) + V, 'B'}, {kShadow, 'W'}}));
    EXPECT_EQ(LookOfRow(h, 9), option('W', "B", 'C', ">BS Name          ", 'W'));
    EXPECT_EQ(LookOfRow(h, 10), option('C', "P", 'W', ">hone Number      ", 'C'));
    EXPECT_EQ(LookOfRow(h, 11), option('W', "T", 'C', ">ype of BBS       ", 'W'));
    EXPECT_EQ(LookOfRow(h, 12), separator);
    EXPECT_EQ(LookOfRow(h, 13), option('C', "Q", 'W', ">uit to Main Menu ", 'C'));
    EXPECT_EQ(LookOfRow(h, 14), separator);
    EXPECT_EQ(LookOfRow(h, 15), Look({{Blanks(26) + "\xC0" + Repeat('\xC4', 23) + "\xD9", 'B'}, {kShadow, 'W'}}));
    // The shadow under the box starts one column to the right of it, after 27 blanks, and its 26
    // characters end at column 53, right below the shadow at the side.
    EXPECT_EQ(LookOfRow(h, 16), Look({{Blanks(27) + Repeat('\xDF', 26), 'W'}}));
    // row() gives a string counted from 0, so index 50 is the character after 26 blanks, one side
    // and 23 columns inside.
    EXPECT_EQ(h.row(9)[50], '\xB3');  // column 51
    EXPECT_EQ(h.row(9)[52], '\xDB');  // column 53
    EXPECT_EQ(h.rowTrimmed(17), "");
    EXPECT_EQ(LookOfRow(h, 18), Look({{"  ENTER CHOICE >>> ", 'C'}}));
}

TEST(SearchMenu, FirstCharacterChooses) {
    struct Case {
        std::string answer;
        std::string endedAt;
    };
    // Only the first character counts, in either case, so "bob" and "B" do the same. A leading
    // blank is not skipped: " b" is no choice and the menu comes back, as it does after an empty
    // answer.
    for (const Case& c : {Case{"bob", kStringQuestion}, Case{"B", kStringQuestion}, Case{"phone", kAreaQuestion},
                          Case{"t", kStringQuestion}, Case{"quit", "main menu"}, Case{"", "search menu"},
                          Case{" b", "search menu"}, Case{"x", "search menu"}}) {
        EXPECT_EQ(Search({}, c.answer + "\r").endedAt, c.endedAt) << c.answer;
    }
}

TEST(SearchByName, ShowsEachMatchingEntryOnceInFileOrder) {
    const std::vector<Board> boards{Named("NetWorld"), Named("Pine Ridge"), Named("NETWORLD"), Named("netnet net"),
                                    Named("Oak"), Named("Oaken Hall")};
    struct Case {
        std::string text;
        std::vector<std::string> hits;
    };
    // The text is looked for in the name as it is padded to 30 characters. "oak " therefore finds
    // Oak, whose fourth character is padding, but not Oaken Hall, whose fourth is an e. "netnet
    // net" holds the text three times and is still one hit. An empty text is found in each name.
    const Case cases[] = {
        {"net", {"NetWorld", "NETWORLD", "netnet net"}},
        {"NET", {"NetWorld", "NETWORLD", "netnet net"}},
        {"oak ", {"Oak"}},                // the blanks that fill the field match
        {"oak", {"Oak", "Oaken Hall"}},
        {"", {"NetWorld", "Pine Ridge", "NETWORLD", "netnet net", "Oak", "Oaken Hall"}},
        {"pine ridge" + std::string(20, ' '), {"Pine Ridge"}},  // 30 characters are searched
        {"zzz", {}},
    };
    for (const Case& c : cases) {
        SearchRun run = Search(boards, "b\r" + c.text + "\r");
        EXPECT_EQ(run.hits, c.hits) << "[" << c.text << "]";
        EXPECT_EQ(run.endedAt, "search menu") << "[" << c.text << "]";
        EXPECT_FALSE(run.fileOpenAtEnd);
    }
}

// Twelve entries all match, but without a larger capacity the search stops after the ninth, so Hub
// 10 to Hub 12 stay unseen.
TEST(SearchByName, OnlyTheFirstNineEntriesAreSearched) {
    std::vector<Board> boards;
    for (int k = 1; k <= 12; ++k) boards.push_back(Named("Hub " + std::to_string(k)));
    SearchRun run = Search(boards, "b\rhub\r");
    // ASSERT rather than EXPECT, since back() on an empty list is undefined.
    ASSERT_EQ(run.hits.size(), 9u);
    EXPECT_EQ(run.hits.back(), "Hub 9");
}

TEST(SearchByName, ALargerCapacityIsSearchedToItsLastEntry) {
    // Has to be a named local: it lives until the test ends and so covers both searches, where a
    // temporary would be gone after this line.
    directory_testing::ScopedCapacity capacity(20);
    std::vector<Board> boards;
    for (int k = 1; k <= 22; ++k) boards.push_back(Named(k == 17 ? "Lighthouse" : "Hub " + std::to_string(k)));
    EXPECT_EQ(Search(boards, "b\rlight\r").hits, std::vector<std::string>{"Lighthouse"});
    // Index 20 is entry 21. The text now matches two entries in the file, and the one at 17 must
    // stay the only hit.
    boards[20].name = "Lighthouse Two";  // entry 21, past the capacity
    EXPECT_EQ(Search(boards, "b\rlight\r").hits, std::vector<std::string>{"Lighthouse"});
}

TEST(SearchByName, TooLongTextIsAskedForAgain) {
    // 31 characters are one more than the name field holds. The same question returns instead of a
    // search with the text cut to 30, which would have found this board.
    SearchRun run = Search({Named(std::string(30, 'x'))}, "b\r" + std::string(31, 'x') + "\r");
    EXPECT_TRUE(run.hits.empty());
    EXPECT_EQ(run.endedAt, kStringQuestion);  // on a cleared screen, nothing typed
    EXPECT_TRUE(run.fileOpenAtEnd);           // opened again for the next try

    EXPECT_EQ(Search({Named(std::string(30, 'x'))}, "b\r" + std::string(30, 'X') + "\r").hits,
              std::vector<std::string>{std::string(30, 'x')});
}

// The limit is on what is typed: "searchligh" is 10 characters and is searched, "searchlight" is
// 11 and is asked for again. Unlike the search by name, the file is still closed while this
// question is asked again.
TEST(SearchByType, MatchesAPieceOfTheTypeUpToTenCharacters) {
    const std::vector<Board> boards{Named("One", "1", "WILDCAT"), Named("Two", "2", "Searchlight"),
                                    Named("Three", "3", "wildcat!")};
    EXPECT_EQ(Search(boards, "t\rcat\r").hits, (std::vector<std::string>{"One", "Three"}));
    EXPECT_EQ(Search(boards, "t\rsearchligh\r").hits, std::vector<std::string>{"Two"});
    SearchRun tooLong = Search(boards, "t\rsearchlight\r");
    EXPECT_TRUE(tooLong.hits.empty());
    EXPECT_EQ(tooLong.endedAt, kStringQuestion);
    EXPECT_FALSE(tooLong.fileOpenAtEnd);  // opened only once the text is accepted
}

TEST(SearchByAreaCode, ComparesTheFirstThreeCharactersOfTheNumber) {
    const std::vector<Board> boards{Named("Manhattan", "212-555-0101"), Named("Queens", "718-555-0102"),
                                    Named("Uptown", "212-999-0000"), Named("Short", "21")};
    struct Case {
        std::string answer;
        std::vector<std::string> hits;
    };
    // Characters after the third are ignored, so "212-555" also finds 212-999-0000. An answer
    // shorter than three finds nothing, not even the board whose whole number is "21".
    for (const Case& c : {Case{"212", {"Manhattan", "Uptown"}}, Case{"212-555", {"Manhattan", "Uptown"}},
                          Case{"718", {"Queens"}}, Case{"21", {}}, Case{"", {}}, Case{"999", {}}}) {
        SearchRun run = Search(boards, "p\r" + c.answer + "\r");
        EXPECT_EQ(run.hits, c.hits) << c.answer;
        EXPECT_EQ(run.endedAt, "search menu") << c.answer;
    }
}

TEST(ShowEntry, HitIsShownBelowTwoEmptyLinesAndQuitEndsTheSearch) {
    DoorHarness h;
    directory_testing::WriteDirectory(h.directory, {Named("Net One"), Named("Net Two")});
    // The script ends at the first hit with no answer to it, so that screen is still there to be
    // read once the run is over.
    h.keys("\rs\rb\rnet\r");
    h.run("LOCAL");
    EXPECT_EQ(h.rowTrimmed(1), "");
    EXPECT_EQ(h.rowTrimmed(2), "");
    EXPECT_EQ(h.row(3).substr(0, 12), "BBS: Net One");
    EXPECT_EQ(h.rowTrimmed(7), "");
    EXPECT_EQ(h.rowTrimmed(8), kContinueOrQuit);

    // Both names match, so a single hit shows that Q ended the search before the second was
    // displayed.
    SearchRun quit = Search({Named("Net One"), Named("Net Two")}, "b\rnet\r", "q");
    EXPECT_EQ(quit.hits, std::vector<std::string>{"Net One"});
    EXPECT_EQ(quit.endedAt, "search menu");
    EXPECT_FALSE(quit.fileOpenAtEnd);
}

}  // namespace
