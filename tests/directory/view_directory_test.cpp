// The listing: the entry block, and pages of four entries between the two prompts.
#include <gtest/gtest.h>

#include "directory_fixtures.h"

namespace {

using directory_testing::Board;
using directory_testing::Look;
using directory_testing::LookOfRow;
using directory_testing::NumberedBoards;
using directory_testing::Padded;
using testing_support::DoorHarness;

// The prompts are compared with trimmed rows: their leading blanks are part of the check, while
// trailing ones would never match.
const std::string kPressEnter = "                       --> Press [ENTER] to continue <--";
const std::string kContinueOrQuit = "       --> Press [ENTER] to Continue or <Q> to quit <--";
const std::string kMenuPrompt = "     Enter Choice >>>";

// The boards whose blocks are on the screen, top to bottom, and the prompt under them.
struct Page {
    std::vector<std::string> boards;
    std::string prompt;
    // Lets whole listings be compared with one EXPECT_EQ on vectors of pages.
    bool operator==(const Page&) const = default;
};

// GoogleTest prints a page through this operator when a comparison fails; without it the message
// would show raw bytes.
std::ostream& operator<<(std::ostream& out, const Page& page) {
    for (const auto& b : page.boards) out << "[" << b << "] ";
    return out << "then [" << page.prompt << "]";
}

// Stands for the menu in a list of pages. The prompt is a label and not the text on the screen, so
// it equals only what PageOn returns for the menu.
const Page kMainMenu{{}, "the main menu"};

// A block takes four rows, so blocks start at rows 1, 5, 9 and 13, and the prompt is on the first
// row that starts no block: row 5 after one entry, row 17 after four. The menu is tested first
// because it has no blocks to count and would otherwise pass for an empty page.
Page PageOn(const DoorHarness& h) {
    if (h.rowTrimmed(16) == kMenuPrompt) return kMainMenu;
    Page page;
    int r = 1;
    for (; h.row(r).rfind("BBS: ", 0) == 0; r += 4) {
        std::string name = h.row(r).substr(5, 30);
        name.erase(name.find_last_not_of(' ') + 1);
        page.boards.push_back(name);
    }
    page.prompt = h.rowTrimmed(r);
    return page;
}

// Lists the directory, answering each prompt in turn, and collects every page shown.
std::vector<Page> Listing(int entries, const std::vector<std::string>& answers, const std::string& tail = "") {
    DoorHarness h;
    // A negative count leaves the file unwritten, while 0 writes an empty one. The tail goes after
    // the last record as raw bytes.
    if (entries >= 0) h.directory.write("NORVIKA.DAT", directory_testing::RecordsOf(NumberedBoards(entries)) + tail);
    std::vector<Page> pages;
    h.keys("\rv\r");
    // The look is queued ahead of the answer, so the page is read before the key replaces it.
    for (const auto& answer : answers) h.then([&] { pages.push_back(PageOn(h)); }).keys(answer + "\r");
    // One look more than there are answers, for the screen the last answer led to.
    h.then([&] { pages.push_back(PageOn(h)); });
    h.run("LOCAL");
    return pages;
}

// Both ends are included, so Names(5, 5) is one board.
std::vector<std::string> Names(int from, int to) {
    std::vector<std::string> names;
    for (int k = from; k <= to; ++k) names.push_back("Board " + std::to_string(k));
    return names;
}

TEST(PrintEntry, BlockHasFixedColumnsAndColours) {
    DoorHarness h;
    Board b{"Oak", "212-555-0199", "96", "Pat", "OPUS", "22-06", "Fidonet"};
    directory_testing::WriteDirectory(h.directory, {b});
    h.keys("\rv\r");
    h.run("LOCAL");
    EXPECT_EQ(LookOfRow(h, 1), Look({{"BBS: ", 'R'}, {Padded("Oak", 30), 'Y'}, {"     PHONE: ", 'B'},
                                     {"212-555-0199", 'G'}, {"     BAUD: ", 'C'}, {"96", 'W'}}));
    EXPECT_EQ(LookOfRow(h, 2), Look({{"SYSOP: ", 'C'}, {Padded("Pat", 30), 'W'}, {"     TYPE: ", 'Y'},
                                     {Padded("OPUS", 10), 'R'}, {"     HOURS: ", 'G'}, {"22-06", 'B'}}));
    EXPECT_EQ(LookOfRow(h, 3), Look({{"NOTES: ", 'Y'}, {"Fidonet", 'C'}}));
    EXPECT_EQ(LookOfRow(h, 4), Look({{std::string(64, '\xC4'), 'W'}}));
    EXPECT_EQ(h.row(1).find("PHONE: "), 40u);
    EXPECT_EQ(h.row(2).find("HOURS: "), 63u);  // line 2 fills all 80 columns
    EXPECT_EQ(h.rowTrimmed(5), kPressEnter);
}

TEST(ViewDirectory, PagesOfFourEndWithPressEnter) {
    struct Case {
        int entries;
        std::vector<std::string> answers;
        std::vector<Page> pages;
        std::string tail = "";
    };
    // Q is offered only while more entries follow, so exactly four entries end at once with the
    // plain prompt and no empty page comes after them. An answer that does not start with Q, such
    // as "x", goes on. With twelve entries in the file the third page holds just the ninth, the
    // last within the capacity.
    const Case cases[] = {
        {-1, {}, {{{}, kPressEnter}}},  // no file at all
        {0, {}, {{{}, kPressEnter}}},
        {4, {""}, {{Names(1, 4), kPressEnter}, kMainMenu}},
        {5, {"", ""}, {{Names(1, 4), kContinueOrQuit}, {Names(5, 5), kPressEnter}, kMainMenu}},
        {9, {"x", "", ""},
         {{Names(1, 4), kContinueOrQuit}, {Names(5, 8), kContinueOrQuit}, {Names(9, 9), kPressEnter}, kMainMenu}},
        {12, {"", ""}, {{Names(1, 4), kContinueOrQuit}, {Names(5, 8), kContinueOrQuit}, {Names(9, 9), kPressEnter}}},
        {9, {"q"}, {{Names(1, 4), kContinueOrQuit}, kMainMenu}},
        {9, {"Quit"}, {{Names(1, 4), kContinueOrQuit}, kMainMenu}},
        {2, {""}, {{Names(1, 2), kPressEnter}, kMainMenu}, std::string(100, '\xFF')},  // half a record at the end
    };
    for (const Case& c : cases) {
        auto pages = Listing(c.entries, c.answers, c.tail);
        EXPECT_EQ(pages, c.pages) << c.entries << " entries, " << c.answers.size() << " answers";
    }
}

TEST(ViewDirectory, ALargerCapacityPagesThroughEveryEntry) {
    directory_testing::ScopedCapacity capacity(20);
    std::vector<Page> expected;
    // Pages start at 1, 5, 9, 13 and 17, five in all, which is why five Enters are typed. The last
    // one's prompt is changed before the menu is added behind it.
    for (int first = 1; first <= 17; first += 4) expected.push_back({Names(first, first + 3), kContinueOrQuit});
    expected.back().prompt = kPressEnter;
    expected.push_back(kMainMenu);
    EXPECT_EQ(Listing(22, std::vector<std::string>(5, "")), expected);  // entries 21 and 22 are past it
}

TEST(ViewDirectory, BackAtTheMenuTheFileIsClosed) {
    for (const std::string& answers : {std::string("\r"), std::string("q\r")}) {
        DoorHarness h;
        directory_testing::WriteDirectory(h.directory, NumberedBoards(5));
        // Both flags start as the opposite of what is expected, so a look that never happened
        // fails the test.
        bool openInListing = false;
        h.keys("\rv\r").then([&] { openInListing = directory_testing::DirectoryFileIsOpen(h.directory); });
        h.keys(answers);
        // Five entries make two pages: Enter on the first leads to the second, which needs an
        // Enter of its own, while Q leaves from the first.
        if (answers == "\r") h.keys("\r");
        bool openAtMenu = true;
        h.then([&] { openAtMenu = directory_testing::DirectoryFileIsOpen(h.directory); });
        h.run("LOCAL");
        EXPECT_TRUE(openInListing);
        EXPECT_EQ(h.rowTrimmed(16), kMenuPrompt) << answers;
        EXPECT_FALSE(openAtMenu) << answers;
    }
}

TEST(ViewDirectory, MissingFileListsNothingAndIsLeftEmpty) {
    DoorHarness h;
    h.keys("\rv\r");
    h.run("LOCAL");
    EXPECT_EQ(h.rowTrimmed(1), kPressEnter);
    EXPECT_TRUE(h.directory.exists("NORVIKA.DAT"));
    // Listing a directory that is not there creates its file, with no bytes in it.
    EXPECT_EQ(h.directory.read("NORVIKA.DAT"), "");
}

TEST(ViewDirectory, HangingUpInTheListingClosesTheFile) {
    DoorHarness h;
    directory_testing::WriteDirectory(h.directory, NumberedBoards(5));
    // The line drops while the listing waits at its prompt with the file open, so the file has to
    // be closed on the way out of the call and not by an answer.
    h.keys("\rv\r").hangUp();
    EXPECT_EQ(h.run(h.remoteCall()), core::CallEnding::CarrierLost);
    EXPECT_NE(h.screenText().find("Carrier Dropped"), std::string::npos);
    EXPECT_FALSE(directory_testing::DirectoryFileIsOpen(h.directory));
}

TEST(ViewDirectory, BytesAboveAsciiAreShownAsStored) {
    DoorHarness h;
    Board b;
    // Bytes above 0x7F have to come through unconverted, both letters and box characters. In the
    // literal the n ends the escape \x81, as it is no hex digit.
    b.name = "Caf\x82 M\x81nchen \xC9\xCD\xBB";
    directory_testing::WriteDirectory(h.directory, {b});
    h.keys("\rv\r");
    h.run("LOCAL");
    EXPECT_EQ(h.row(1).substr(5, 30), Padded(b.name, 30));
}

}  // namespace
