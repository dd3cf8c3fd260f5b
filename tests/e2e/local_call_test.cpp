// A whole local call as the sysop makes one at the terminal: a board added, listed and found by
// each of the three searches, then the quit that writes the bulletins, checked on the screen and
// in the files the call leaves behind.
#include <string>

#include <gtest/gtest.h>

#include "e2e/door_copy.h"
#include "e2e/caller_title_screen.h"
#include "e2e/pty_terminal.h"
#include "e2e/sysop_steps.h"

namespace e2e {
namespace {

const std::string kMainMenuPrompt = "Enter Choice >>>";
const std::string kSearchMenuPrompt = "ENTER CHOICE >>>";
const std::string kSearchTextPrompt = "ENTER STRING TO SEARCH FOR:";
const std::string kContinueOrQuit = "--> Press [ENTER] to Continue or <Q> to quit <--";

// One board as the sysop types it, field by field.
struct Board {
    std::string name = "Harbor Lights BBS";
    std::string phone = "212-555-0147";
    std::string baud = "2400";
    std::string sysop = "Mara Quill";
    std::string type = "Wildcat!";
    std::string hours = "24 hours";
    std::string notes = "Files, doors and a lively message base";
};

std::string Padded(const std::string& text, std::size_t width) { return text + std::string(width - text.size(), ' '); }

std::string Repeat(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
}

// The four rows of a board's block on the screen, starting at `first`.
testing::AssertionResult ShowsBlock(const PtyTerminal& door, int first, const Board& b) {
    const std::string rows[] = {
        "BBS: " + Padded(b.name, 30) + "     PHONE: " + b.phone + "     BAUD: " + b.baud,
        "SYSOP: " + Padded(b.sysop, 30) + "     TYPE: " + Padded(b.type, 10) + "     HOURS: " + b.hours,
        "NOTES: " + b.notes,
        Repeat("─", 64),
    };
    for (int i = 0; i < 4; ++i) {
        if (door.rowTrimmed(first + i) != rows[i])
            return testing::AssertionFailure() << "row " << first + i << " is\n  " << door.rowTrimmed(first + i)
                                               << "\ninstead of\n  " << rows[i] << "\nscreen:\n"
                                               << door.screenText();
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult ShowsRow(const PtyTerminal& door, const std::string& text) {
    if (RowShowing(door, text) > 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no row shows \"" << text << "\":\n" << door.screenText();
}

// The record as the directory file holds it: the seven fields blank-padded to their widths.
std::string Record(const Board& b) {
    return Padded(b.name, 30) + Padded(b.phone, 12) + Padded(b.baud, 4) + Padded(b.sysop, 30) +
           Padded(b.type, 10) + Padded(b.hours, 10) + Padded(b.notes, 70);
}

const std::string kRule = "\xC4";

std::string PlainBulletin(const Board& b) {
    return " \r\n"
           " " + Repeat(kRule, 4) + " CURRENT BBS LISTING " + Repeat(kRule, 12) + "\r\n"
           " \r\n"
           "BBS: " + Padded(b.name, 30) + "     PHONE: " + Padded(b.phone, 12) + "     BAUD: " + Padded(b.baud, 4) +
           "\r\n"
           "SYSOP: " + Padded(b.sysop, 30) + "   TYPE: " + Padded(b.type, 10) + "   HOURS: " + Padded(b.hours, 10) +
           "\r\n"
           "NOTES: " + Padded(b.notes, 70) + "\r\n" + Repeat(kRule, 67) + "\r\n";
}

std::string AnsiBulletin(const Board& b) {
    const std::string red = "\x1b[1;31m", green = "\x1b[1;32m", yellow = "\x1b[1;33m", cyan = "\x1b[1;36m",
                      white = "\x1b[1;37m";
    return "\x1b[2J\r\n" + white + Repeat(kRule, 4) + " " + red + "CURRENT BBS LISTING" + white + " " +
           Repeat(kRule, 12) + "\r\n" + " \r\n" +
           red + "BBS: " + yellow + Padded(b.name, 30) + green + "    PHONE: " + yellow + Padded(b.phone, 12) + green +
           "    BAUD: " + yellow + Padded(b.baud, 4) + "\r\n" +
           cyan + "SYSOP: " + white + Padded(b.sysop, 30) + cyan + "    TYPE: " + green + Padded(b.type, 10) + yellow +
           "    HOURS: " + cyan + Padded(b.hours, 10) + "\r\n" +
           yellow + "NOTES: " + cyan + Padded(b.notes, 70) + "\r\n" + white + Repeat(kRule, 67) + "\r\n";
}

TEST(LocalCall, AddsListsFindsAndExportsABoardAsTheSysopTypesIt) {
    const Board board;
    PtyTerminal door;
    door.start({"LOCAL"});
    ASSERT_TRUE(WaitForTitlePrompt(door));
    ASSERT_TRUE(Answer(door, "\r", kMainMenuPrompt));

    // Adding: the question, the seven rulers, the review and the confirmation.
    ASSERT_TRUE(Answer(door, "A\r", "Do you wish to Add a New BBS to the Listing? (Y/N)"));
    ASSERT_TRUE(Answer(door, "Y\r", "BBS NAME: [----:----[----:----]----:----]"));
    ASSERT_TRUE(Answer(door, board.name + "\r", "PHONE NUMBER: XXX-XXX-XXXX"));
    ASSERT_TRUE(Answer(door, board.phone + "\r", "MAX BAUD RATE: [----]"));
    ASSERT_TRUE(Answer(door, board.baud + "\r", "SYSOP NAME: [----:----[----:----]----:----]"));
    ASSERT_TRUE(Answer(door, board.sysop + "\r", "BBS TYPE: [----:----]"));
    ASSERT_TRUE(Answer(door, board.type + "\r", "HOURS: [----:----]"));
    ASSERT_TRUE(Answer(door, board.hours + "\r", "NOTES: [----:----[----:----[----:----[----:----]"));
    ASSERT_TRUE(Answer(door, board.notes + "\r", "Is this alright? (Y/n):"));
    EXPECT_TRUE(ShowsRow(door, "BBS NAME: " + board.name));
    EXPECT_TRUE(ShowsRow(door, "PHONE NUMBER: " + board.phone));
    EXPECT_TRUE(ShowsRow(door, "MAX BAUD RATE: " + board.baud));
    EXPECT_TRUE(ShowsRow(door, "SYSOP NAME: " + board.sysop));
    EXPECT_TRUE(ShowsRow(door, "BBS TYPE: " + board.type));
    EXPECT_TRUE(ShowsRow(door, "HOURS: " + board.hours));
    EXPECT_TRUE(ShowsRow(door, "NOTES: " + board.notes));
    ASSERT_TRUE(Answer(door, "Y\r", kMainMenuPrompt));
    EXPECT_EQ(door.directory().read("NORVIKA.DAT"), Record(board));

    // The listing: one block from the top row, then the end of the directory to confirm.
    ASSERT_TRUE(Answer(door, "V\r", kTitlePrompt));
    EXPECT_TRUE(ShowsBlock(door, 1, board));
    EXPECT_EQ(door.screenText().find(kContinueOrQuit), std::string::npos) << door.screenText();
    ASSERT_TRUE(Answer(door, "\r", kMainMenuPrompt));

    // By a piece of the name in lower case; quitting at the hit ends the search.
    ASSERT_TRUE(Answer(door, "S\r", kSearchMenuPrompt));
    ASSERT_TRUE(Answer(door, "B\r", kSearchTextPrompt));
    ASSERT_TRUE(Answer(door, "lights\r", kContinueOrQuit));
    EXPECT_TRUE(ShowsBlock(door, 3, board));
    ASSERT_TRUE(Answer(door, "Q\r", kSearchMenuPrompt));
    ASSERT_TRUE(Answer(door, "Q\r", kMainMenuPrompt));

    // By area code, then by a piece of the type in lower case; going on past the only hit ends
    // each search in the search menu.
    ASSERT_TRUE(Answer(door, "S\r", kSearchMenuPrompt));
    ASSERT_TRUE(Answer(door, "P\r", "ENTER AREA CODE TO SEARCH FOR:"));
    ASSERT_TRUE(Answer(door, "212\r", kContinueOrQuit));
    EXPECT_TRUE(ShowsBlock(door, 3, board));
    ASSERT_TRUE(Answer(door, "\r", kSearchMenuPrompt));
    ASSERT_TRUE(Answer(door, "T\r", kSearchTextPrompt));
    ASSERT_TRUE(Answer(door, "cat\r", kContinueOrQuit));
    EXPECT_TRUE(ShowsBlock(door, 3, board));
    ASSERT_TRUE(Answer(door, "\r", kSearchMenuPrompt));
    ASSERT_TRUE(Answer(door, "Q\r", kMainMenuPrompt));

    // Quitting: the farewell box, the closing lines, and the bulletins of the whole directory.
    door.send("Q\r");
    ASSERT_EQ(door.waitForExit(), 0) << door.screenText();
    std::string boxSide = std::string(14, ' ');
    EXPECT_TRUE(ShowsRow(door, boxSide + "┌" + Repeat("─", 49) + "┐"));
    EXPECT_TRUE(ShowsRow(door, boxSide + "│  You are now leaving the Norvika Door V. 3.2    │"));
    EXPECT_TRUE(ShowsRow(door, boxSide + "└" + Repeat("─", 49) + "┘"));
    EXPECT_NE(door.screenText().find("After you get done on this BBS, why not call"), std::string::npos)
        << door.screenText();
    int last = 23;
    while (last > 1 && door.rowTrimmed(last).empty()) --last;
    EXPECT_EQ(door.rowTrimmed(last - 1), "Closing Norvika Door") << door.screenText();
    EXPECT_EQ(door.rowTrimmed(last), "Now Returning to BBS") << door.screenText();

    EXPECT_EQ(door.directory().read("NORVIKA.DAT"), Record(board));
    std::string plain = door.directory().read("NORVIKA.BBS");
    EXPECT_EQ(plain, PlainBulletin(board)) << Visible(plain);
    std::string ansi = door.directory().read("NORVIKA.SCR");
    EXPECT_EQ(ansi, AnsiBulletin(board)) << Visible(ansi);
}

// A directory the BBS's user may only read (root's, 0644): the listing and the searches work, and
// only an add stops, with error 70.
TEST(LocalCall, AReadOnlyDirectoryIsListedAndSearchedAndOnlyAnAddIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "another user needs a test run as root";
    constexpr uid_t kNobody = 65534;
    DoorCopy copy(kNobody);
    if (!copy.runnable()) GTEST_SKIP() << copy.why();
    const Board board;
    PtyTerminal door;
    door.directory().write("NORVIKA.DAT", Record(board));
    chmod(door.directory().path().c_str(), 0755);
    chmod((door.directory() / "NORVIKA.DAT").c_str(), 0644);
    door.start({"LOCAL"}, {}, kUtf8Locale, kNobody, copy.path());
    ASSERT_TRUE(WaitForTitlePrompt(door));
    ASSERT_TRUE(Answer(door, "\r", kMainMenuPrompt));
    ASSERT_TRUE(Answer(door, "V\r", kTitlePrompt));
    EXPECT_TRUE(ShowsBlock(door, 1, board));
    ASSERT_TRUE(Answer(door, "\r", kMainMenuPrompt));
    ASSERT_TRUE(Answer(door, "S\r", kSearchMenuPrompt));
    ASSERT_TRUE(Answer(door, "B\r", kSearchTextPrompt));
    ASSERT_TRUE(Answer(door, "lights\r", kContinueOrQuit));
    EXPECT_TRUE(ShowsBlock(door, 3, board));
    ASSERT_TRUE(Answer(door, "Q\r", kSearchMenuPrompt));
    ASSERT_TRUE(Answer(door, "Q\r", kMainMenuPrompt));
    ASSERT_TRUE(Answer(door, "A\r", "Do you wish to Add a New BBS to the Listing? (Y/N)"));
    ASSERT_TRUE(Answer(door, "Y\r", "BBS NAME: [----:----[----:----]----:----]"));
    for (const std::string& answer : {board.name, board.phone, board.baud, board.sysop, board.type, board.hours})
        door.send(answer + "\r");
    ASSERT_TRUE(Answer(door, board.notes + "\r", "Is this alright? (Y/n):"));
    door.send("Y\r");
    door.waitForExit();
    EXPECT_NE(door.screenText().find("Permission denied"), std::string::npos) << door.screenText();
    EXPECT_EQ(door.directory().read("NORVIKA.DAT"), Record(board));
}

}  // namespace
}  // namespace e2e
