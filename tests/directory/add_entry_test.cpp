// Adding a board: the question, the seven fields, the review and the save.
#include <gtest/gtest.h>

#include "directory_fixtures.h"

namespace {

using directory_testing::AddDialogueKeys;
using directory_testing::Board;
using directory_testing::Look;
using directory_testing::LookOfRow;
using directory_testing::RecordOf;
using directory_testing::RecordsIn;
using testing_support::DoorHarness;

const std::string kAddQuestion = "Do you wish to Add a New BBS to the Listing? (Y/N)";
const std::string kMenuPrompt = "     Enter Choice >>>";

// All seven values fit their stored widths, so RecordOf(Example()) pads them but cuts nothing.
// Tests about cutting change the fields they need or build their own board.
Board Example() { return Board{"The Oak Tree", "212-555-0199", "9600", "Pat Kim", "OPUS", "22-06", "Echomail"}; }

// Row 2 tells the three outcomes apart: the name's ruler after an accepted y, the question again
// after a refused answer, and an empty row once the menu is back. "Yes" and "No" are refused
// although they begin with the right letter, unlike at the confirmation after the review.
TEST(AddEntry, QuestionTakesOnlyAWholeYOrN) {
    struct Case {
        std::string answer;
        std::string row2;
    };
    const Case cases[] = {
        {"y", "BBS NAME: [----:----[----:----]----:----]"},
        {"Y", "BBS NAME: [----:----[----:----]----:----]"},
        {"Yes", kAddQuestion},
        {"", kAddQuestion},
        {"No", kAddQuestion},
        {"n", ""},
    };
    for (const Case& c : cases) {
        DoorHarness h;
        // The leading Enter brings the call to the menu, "a" picks the add, and the answer under
        // test goes to the question.
        h.keys("\ra\r" + c.answer + "\r");
        h.run("LOCAL");
        EXPECT_EQ(h.rowTrimmed(2), c.row2) << c.answer;
        // An empty row 2 would also fit a blank screen, so the n case has to show the menu's
        // prompt as well.
        if (c.answer == "n") {
            EXPECT_EQ(h.rowTrimmed(16), kMenuPrompt);
        }
    }
}

TEST(AddEntry, FieldsAreAskedUnderTheirRulers) {
    // Typed up to the notes, not yet ended: the screen of fields is still up.
    Board b = Example();
    DoorHarness h;
    h.keys("\ra\ry\r" + b.name + "\r" + b.phone + "\r" + b.baud + "\r" + b.sysop + "\r" + b.type + "\r" + b.hours +
           "\r" + b.notes);
    h.run("LOCAL");
    struct Expected {
        int row;
        std::string ruler;
        char colour;
        int indent;
        std::string typed;
    };
    // The indent puts the answer under the first place inside its ruler: "BBS NAME: [" is 11
    // characters, so the name starts in column 12. The phone's ruler has no bracket, so its answer
    // starts right under the first X, after 15 characters.
    const Expected fields[] = {
        {2, "BBS NAME: [----:----[----:----]----:----]", 'R', 11, b.name},
        {5, " PHONE NUMBER: XXX-XXX-XXXX", 'Y', 15, b.phone},
        {8, "MAX BAUD RATE: [----]", 'G', 16, b.baud},
        {11, "SYSOP NAME: [----:----[----:----]----:----]", 'B', 13, b.sysop},
        {14, "BBS TYPE: [----:----]", 'M', 11, b.type},
        {17, "HOURS: [----:----]", 'R', 8, b.hours},
        {20, "NOTES: [----:----[----:----[----:----[----:----]----:----]----:----]----:----]", 'Y', 8, b.notes},
    };
    for (const Expected& f : fields) {
        EXPECT_EQ(LookOfRow(h, f.row), Look({{f.ruler, f.colour}})) << f.ruler;
        EXPECT_EQ(LookOfRow(h, f.row + 1),
                  Look({{std::string(static_cast<std::size_t>(f.indent), ' ') + f.typed, 'W'}}))
            << f.ruler;
        // Fields stand three rows apart: ruler, answer, blank. The name takes rows 2 and 3, row 4
        // stays empty and the phone's ruler is on row 5. The notes at row 20 have no field after
        // them, so they are left out.
        if (f.row < 20) {
            EXPECT_EQ(h.rowTrimmed(f.row + 2), "");
        }
    }
}

TEST(AddEntry, EmptyNameReturnsToTheMenuAtOnce) {
    DoorHarness h;
    // The last Enter ends an empty name. No other field is asked and no confirmation is needed to
    // get back to the menu.
    h.keys("\ra\ry\r\r");
    h.run("LOCAL");
    EXPECT_EQ(h.rowTrimmed(16), kMenuPrompt);
    // Giving up at the name must not leave an empty directory file behind either.
    EXPECT_FALSE(h.directory.exists("NORVIKA.DAT"));

    DoorHarness blanks;
    blanks.keys("\ra\ry\r   \r");
    blanks.run("LOCAL");
    EXPECT_EQ(blanks.rowTrimmed(5), " PHONE NUMBER: XXX-XXX-XXXX");  // a name of blanks is a name
}

TEST(AddEntry, ReviewShowsWhatWillBeStored) {
    DoorHarness h;
    Board b = Example();
    // Forty letters against a width of 30: the review has to show the cut name, not what was
    // typed. The short baud rate and the empty hours cover the other end.
    b.name = std::string(40, 'N');
    b.baud = "12";
    b.hours = "";
    std::string keys = AddDialogueKeys(b);
    // The keys end with the default confirmation "y" and its Enter. Without those two the run ends
    // with the review still on the screen.
    keys.resize(keys.size() - 2);  // stop at the confirmation
    h.keys("\r" + keys);
    h.run("LOCAL");
    EXPECT_EQ(h.rowTrimmed(1), "");
    // Label and value swap colours from row to row: cyan then white on the even rows, white then
    // cyan on the odd ones.
    EXPECT_EQ(LookOfRow(h, 2), Look({{"BBS NAME: ", 'C'}, {std::string(30, 'N'), 'W'}}));
    EXPECT_EQ(LookOfRow(h, 3), Look({{"PHONE NUMBER: ", 'W'}, {"212-555-0199", 'C'}}));
    EXPECT_EQ(LookOfRow(h, 4), Look({{"MAX BAUD RATE: ", 'C'}, {"12", 'W'}}));
    EXPECT_EQ(h.row(4).substr(15, 5), "12   ");
    EXPECT_EQ(LookOfRow(h, 5), Look({{"SYSOP NAME: ", 'W'}, {"Pat Kim", 'C'}}));
    EXPECT_EQ(LookOfRow(h, 6), Look({{"BBS TYPE: ", 'C'}, {"OPUS", 'W'}}));
    // Empty hours leave the label alone. Their blanks carry no colour in a RowLook, so no second
    // piece is expected.
    EXPECT_EQ(LookOfRow(h, 7), Look({{"HOURS: ", 'W'}}));
    EXPECT_EQ(LookOfRow(h, 8), Look({{"NOTES: ", 'C'}, {"Echomail", 'W'}}));
    EXPECT_EQ(h.rowTrimmed(9), "");
    EXPECT_EQ(h.rowTrimmed(10), "");
    EXPECT_EQ(LookOfRow(h, 11), Look({{"Is this alright? (Y/n): ", 'R'}}));
}

// The confirmation looks at the first character and takes either case, so "yikes" saves. A leading
// blank or an empty answer does not.
TEST(AddEntry, OnlyAnAnswerBeginningWithYSaves) {
    struct Case {
        std::string confirmation;
        bool saves;
    };
    for (const Case& c : {Case{"y", true}, Case{"Yes", true}, Case{"yikes", true}, Case{"", false},
                          Case{"n", false}, Case{" y", false}}) {
        DoorHarness h;
        h.keys("\r" + AddDialogueKeys(Example(), c.confirmation));
        h.run("LOCAL");
        if (c.saves) {
            EXPECT_EQ(h.directory.read("NORVIKA.DAT"), RecordOf(Example())) << c.confirmation;
            EXPECT_EQ(h.rowTrimmed(16), kMenuPrompt) << c.confirmation;
        } else {
            // Refusing the review leaves no file and leads back to the add question, not to the
            // menu, so the caller can start over.
            EXPECT_FALSE(h.directory.exists("NORVIKA.DAT")) << c.confirmation;
            EXPECT_EQ(h.rowTrimmed(2), kAddQuestion) << c.confirmation;
        }
    }
}

TEST(AddEntry, SavedRecordIsCutToTheFieldWidthsAndComesLast) {
    DoorHarness h;
    directory_testing::WriteDirectory(h.directory, directory_testing::NumberedBoards(2));
    // All seven fields are too long. The phone loses "-77", "14400" becomes "1440", and the 90
    // stars are cut to 70 for the record.
    Board b{std::string(45, 'n'), "212-555-0199-77", "14400", std::string(31, 's'), "Searchlight BBS",
            "Nights and weekends", std::string(90, '*')};
    h.keys("\r" + AddDialogueKeys(b));
    h.run("LOCAL");
    auto records = RecordsIn(h.directory);
    // Asserted, because the next check indexes the third record and must not run on a shorter
    // list.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2], std::string(30, 'n') + "212-555-0199" + "1440" + std::string(30, 's') + "Searchligh" +
                              "Nights and" + std::string(70, '*'));
}

// The caller learns before the dialogue that there is no room, on the menu's screen, in the
// door's colours; the file is not touched.
TEST(AddEntry, AFullDirectoryIsSaidBeforeTheDialogueAndLeftAlone) {
    for (bool remote : {false, true}) {
        DoorHarness h;
        directory_testing::WriteDirectory(h.directory, directory_testing::NumberedBoards(9));
        std::string before = h.directory.read("NORVIKA.DAT");
        // Starts as true so that the test also fails if the callback is not run.
        bool openAtMenu = true;
        // The callback looks once the choice has been handled and the menu waits again. By then
        // the door must have closed the directory, or it would keep it open while the caller
        // thinks.
        h.keys("\ra\r").then([&] { openAtMenu = directory_testing::DirectoryFileIsOpen(h.directory); });
        h.run(remote ? h.remoteCall() : "LOCAL");
        EXPECT_EQ(LookOfRow(h, 3), Look({{"     The BBS Listing is full (", 'R'}, {"9", 'W'}, {" BBSes): no more can be added.", 'R'}}));
        // The notice must leave the menu around it standing: its frame still starts in column 24
        // of row 6.
        EXPECT_EQ(h.rowTrimmed(6).substr(23, 15), "\xDA\xC4 Norvika Door");
        EXPECT_EQ(h.rowTrimmed(16), kMenuPrompt);
        EXPECT_EQ(h.screenText().find(kAddQuestion), std::string::npos);
        EXPECT_EQ(h.directory.read("NORVIKA.DAT"), before);
        EXPECT_FALSE(openAtMenu);
        if (remote) {
            // The remote caller gets the same three pieces as ANSI colours on black: bright red,
            // bright white for the count, then bright red again.
            EXPECT_NE(h.callerBytes().find("\x1b[1;31;40m     The BBS Listing is full (\x1b[1;37;40m9\x1b[1;31;40m BBSes): "
                                           "no more can be added.\r\n"),
                      std::string::npos);
        }
    }
}

// Another node took the last place while the caller typed: the entry is not saved, and the caller
// is told so as at the start.
TEST(AddEntry, ADirectoryFilledDuringTheDialogueIsSaidAtTheSave) {
    DoorHarness h;
    // Eight of nine places are taken, so the check before the dialogue passes and the caller can
    // type the whole entry.
    directory_testing::WriteDirectory(h.directory, directory_testing::NumberedBoards(8));
    std::string keys = AddDialogueKeys(Example());
    keys.resize(keys.size() - 2);
    // The ninth board is written after the review is up but before the "y" is given, so only a
    // check made at the save can notice it.
    h.keys("\r" + keys).then([&] {
        directory_testing::WriteDirectory(h.directory, directory_testing::NumberedBoards(9));
    });
    h.keys("y\r");
    h.run("LOCAL");
    EXPECT_EQ(h.rowTrimmed(3), "     The BBS Listing is full (9 BBSes): no more can be added.");
    EXPECT_EQ(h.rowTrimmed(16), kMenuPrompt);
    // The ninth record is the other node's board. The typed entry neither replaced it nor followed
    // it.
    EXPECT_EQ(h.directory.read("NORVIKA.DAT"), directory_testing::RecordsOf(directory_testing::NumberedBoards(9)));
}

// A note typed past the end of its row stops there: what the caller rubs out and types again is
// what the screen, the review and NORVIKA.DAT show.
TEST(AddEntry, ANoteTypedPastItsRowStopsAtTheRowsEnd) {
    DoorHarness h;
    Board b = Example();
    // The row takes 71 of the 80 letters and drops nine. Fourteen backspaces leave 57, and "XY"
    // makes 59. Had the dropped letters been kept unseen, 66 would remain before "XY" and the
    // three places would disagree.
    b.notes = std::string(80, 'n') + std::string(14, '\b') + "XY";
    const std::string shown = std::string(71 - 14, 'n') + "XY";  // the answer runs from column 9 to 79
    std::string keys = AddDialogueKeys(b);
    // The three keys cut off are the notes' Enter, the "y" and its Enter.
    const std::string toTheReview = keys.substr(0, keys.size() - 3);  // up to the notes' Enter
    std::string notesRow, rowBelow;
    bool rowFull = false;
    // Sixteen is the fourteen backspaces plus "XY", so this part stops just after the 80 letters.
    h.keys("\r" + toTheReview.substr(0, toTheReview.size() - 16)).then([&] {
        // Eight blanks, 71 letters and one blank make up the 80 columns: the last column stays
        // free.
        rowFull = h.row(21) == std::string(8, ' ') + std::string(71, 'n') + " ";
    });
    h.keys(toTheReview.substr(toTheReview.size() - 16)).then([&] {
        notesRow = h.rowTrimmed(21);
        // An answer that ran over the edge would have left letters on this row.
        rowBelow = h.rowTrimmed(22);
    });
    std::string review;
    h.keys("\r").then([&] { review = h.rowTrimmed(8); });
    h.keys("y\r");
    h.run("LOCAL");
    EXPECT_TRUE(rowFull);
    EXPECT_EQ(notesRow, std::string(8, ' ') + shown);
    EXPECT_EQ(rowBelow, "");
    EXPECT_EQ(review, "NOTES: " + shown);
    b.notes = shown;
    EXPECT_EQ(h.directory.read("NORVIKA.DAT"), RecordOf(b));
}

}  // namespace

namespace {

TEST(AddEntry, ALargerCapacityTakesEntriesUpToIt) {
    directory_testing::ScopedCapacity capacity(20);
    // From 9 the file grows to 10, past the default limit; from 19 it reaches 20; at 20 it stays
    // as it is.
    for (int existing : {9, 19, 20}) {
        DoorHarness h;
        directory_testing::WriteDirectory(h.directory, directory_testing::NumberedBoards(existing));
        h.keys("\r" + AddDialogueKeys(Example()));
        h.run("LOCAL");
        EXPECT_EQ(RecordsIn(h.directory).size(), static_cast<std::size_t>(std::min(existing + 1, 20))) << existing;
    }
}

}  // namespace
