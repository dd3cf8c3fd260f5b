// --edit and --add as a sysop runs them: fields cut to their widths, UTF-8 stored as code page 437,
// one record changed or added and every other byte kept, a lock held elsewhere waited for, and bad
// input refused with the directory untouched.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/directory_records.h"
#include "e2e/door_tool.h"
#include "e2e/pty_terminal.h"
#include "e2e/temporary_directory.h"

namespace e2e {
namespace {

// Puts a NORVIKA.DAT in a temporary folder, runs the door against it and checks the exit status,
// the messages and what the file then holds. The table-driven tests and the capacity test go
// through RunTool, which returns once the command is over. The lock test needs DoorTool, because
// it has to act while the command is still running, and the last test answers prompts through
// PtyTerminal. The tail below is 40 bytes, less than the 166 of a whole record, so it can only be
// read as an unfinished one.
const std::string kTornTail(40, '\xFE');

// One command and the whole file before and after it, so a byte altered outside the named fields
// fails the case as well. An empty before means that no file exists, not that an empty one does.
struct ChangeCase {
    const char* what;
    std::vector<std::string> arguments;
    std::string before;  // NORVIKA.DAT
    std::string after;
    std::string says;    // on standard output
};

TEST(EditEntry, ChangesOnlyTheNamedFieldsOfOneRecordCutAsAnAddCutsThem) {
    // Records 1 and 3 are spelled out around the edited record 2 so that damage to either
    // neighbour shows in the comparison.
    const std::string one = RecordOf({"Board 1", "201-555-0100", "2400", "Sysop 1", "WILDCAT", "24 HRS", ""});
    const std::string three = RecordOf({"Board 3", "203-555-0100", "2400", "Sysop 3", "WILDCAT", "24 HRS", ""});
    // An edit keeps the torn tail, but an add writes its record where the tail began: two records
    // and 40 stray bytes become exactly three records. Three entries then leave 6 of the 9 places.
    // Field names match in either case (NOTES is reported as notes), and a value equal to the
    // stored one still exits with 0. The e after \xB1 is written \x65 because a hex escape
    // swallows following hex digits.
    const ChangeCase cases[] = {
        {"two fields", {"--edit", "2", "name=Harbor Lights", "NOTES=telnet harbor.example.org"},
         NumberedRecords(3),
         one + RecordOf({"Harbor Lights", "202-555-0100", "2400", "Sysop 2", "WILDCAT", "24 HRS", "telnet harbor.example.org"}) + three,
         "Changed entry 2, Harbor Lights: name, notes.\n"},
        {"widths", {"--edit", "1", "name=" + std::string(40, 'n'), "phone=212-555-0199-77", "baud=14400"},
         NumberedRecords(1),
         RecordOf({std::string(30, 'n'), "212-555-0199", "1440", "Sysop 1", "WILDCAT", "24 HRS", ""}),
         "name: " + std::string(40, 'n') + " was cut to 30 characters: " + std::string(30, 'n') +
             "\nphone: 212-555-0199-77 was cut to 12 characters: 212-555-0199\nbaud: 14400 was cut to 4 characters: 1440\n"
             "Changed entry 1, " + std::string(30, 'n') + ": name, phone, baud.\n"},
        {"code page 437", {"--edit", "1", "sysop=Jos\xC3\xA9 \xC3\x91\xC3\xBA\xC3\xB1\x65z \xE2\x98\x83"}, NumberedRecords(1),
         RecordOf({"Board 1", "201-555-0100", "2400", "Jos\x82 \xA5\xA3\xA4\x65z ?", "WILDCAT", "24 HRS", ""}),
         "sysop: \xE2\x98\x83 is not in code page 437 and was replaced by ?\nChanged entry 1, Board 1: sysop.\n"},
        {"an empty value empties", {"--edit", "1", "hours="}, NumberedRecords(1),
         RecordOf({"Board 1", "201-555-0100", "2400", "Sysop 1", "WILDCAT", "", ""}), "Changed entry 1, Board 1: hours.\n"},
        {"a torn tail stays", {"--edit", "1", "type=OPUS"}, NumberedRecords(1) + kTornTail,
         RecordOf({"Board 1", "201-555-0100", "2400", "Sysop 1", "OPUS", "24 HRS", ""}) + kTornTail,
         "Changed entry 1, Board 1: type.\n"},
        {"no change", {"--edit", "1", "type=WILDCAT"}, NumberedRecords(1), NumberedRecords(1), "No change to entry 1, Board 1.\n"},
        {"add", {"--add", "name=Oak Tree", "phone=212-555-0199", "sysop=Pat \xC3\xA9"}, NumberedRecords(2) + kTornTail,
         NumberedRecords(2) + RecordOf({"Oak Tree", "212-555-0199", "", "Pat \x82", "", "", ""}),
         "Added Oak Tree: 3 entries, 6 of 9 places free.\n"},
        {"add to none", {"--add", "name=" + std::string(31, 'x'), "notes=" + std::string(71, 'y')}, "",
         RecordOf({std::string(30, 'x'), "", "", "", "", "", std::string(70, 'y')}),
         "name: " + std::string(31, 'x') + " was cut to 30 characters: " + std::string(30, 'x') + "\nnotes: " +
             std::string(71, 'y') + " was cut to 70 characters: " + std::string(70, 'y') + "\nAdded " + std::string(30, 'x') +
             ": 1 entry, 8 of 9 places free.\n"},
    };
    for (const ChangeCase& c : cases) {
        TemporaryDirectory folder;
        // Skipping the write for an empty text makes the "add to none" case prove that --add
        // creates the file itself.
        if (!c.before.empty()) folder.write("NORVIKA.DAT", c.before);
        ToolRun run = RunTool(c.arguments, folder.path());
        // The status is an optional, so a command that did not end in time compares unequal to 0
        // and fails here.
        EXPECT_EQ(run.status, 0) << c.what << "\n" << Described(run);
        EXPECT_EQ(run.output, c.says) << c.what;
        EXPECT_EQ(folder.read("NORVIKA.DAT"), c.after) << c.what;
        // The list must hold the data file alone: a temporary or backup file left behind by the
        // command fails the case.
        EXPECT_EQ(folder.files(), std::vector<std::string>{"NORVIKA.DAT"}) << c.what;
    }
}

// Whatever a field cannot keep of a value is said, field by field, before anything is written: the
// characters code page 437 lacks and the cut to the field's width, as the terminal shows them.
TEST(EditEntry, SaysWhatEachValueLostToFitItsFieldBeforeItWrites) {
    // The stored fields are in record order: name, phone, baud, sysop, type, hours, notes.
    struct Case {
        const char* what;
        std::vector<std::string> assignments;
        std::string locale;
        std::string says;  // before "Added ..."
        BoardFields stored;
    };
    const std::string oyvind = "\xC3\x98yvind";  // Ø is in code page 865, not 437
    // Replacement counts only inside the width. In "both in one field", 68 n and three Ø make 71
    // characters for 70 places: two Ø become ?, the third is cut off, and the replacement is told
    // once, before the cut. In 9600Ø the Ø is the fifth character of a four-character field, so
    // only the cut is told. The plain locale changes how the notice names a character, U+00D8,
    // while the argument is still read as UTF-8: é is stored as 0x82.
    const Case cases[] = {
        {"a cut", {"name=Oak", "baud=19200"}, kUtf8Locale, "baud: 19200 was cut to 4 characters: 1920\n",
         {"Oak", "", "1920", "", "", "", ""}},
        {"a character replaced", {"name=Oak", "sysop=" + oyvind}, kUtf8Locale,
         "sysop: \xC3\x98 is not in code page 437 and was replaced by ?\n", {"Oak", "", "", "?yvind", "", "", ""}},
        {"several, each once", {"name=\xE2\x98\x83 Oak \xE2\x98\x83 \xC5\x81\xC3\xB3" "d\xC5\xBA"}, kUtf8Locale,
         "name: \xE2\x98\x83, \xC5\x81 and \xC5\xBA are not in code page 437 and were replaced by ?\n",
         {"? Oak ? ?\xA2" "d?", "", "", "", "", "", ""}},
        {"both in one field", {"name=Oak", "notes=" + std::string(68, 'n') + "\xC3\x98\xC3\x98\xC3\x98"}, kUtf8Locale,
         "notes: \xC3\x98 is not in code page 437 and was replaced by ?\nnotes: " + std::string(68, 'n') +
             "\xC3\x98\xC3\x98\xC3\x98 was cut to 70 characters: " + std::string(68, 'n') + "??\n",
         {"Oak", "", "", "", "", "", std::string(68, 'n') + "??"}},
        {"what is cut off is not replaced", {"name=Oak", "baud=9600\xC3\x98"}, kUtf8Locale,
         "baud: 9600\xC3\x98 was cut to 4 characters: 9600\n", {"Oak", "", "9600", "", "", "", ""}},
        {"blanks past the width are no cut", {"name=Oak", "baud=9600    "}, kUtf8Locale, "", {"Oak", "", "9600", "", "", "", ""}},
        {"a mark that joins shown by its number", {"name=Oak", "sysop=Jose\xCC\x81"}, kUtf8Locale,
         "sysop: U+0301 is not in code page 437 and was replaced by ?\n", {"Oak", "", "", "Jose?", "", "", ""}},
        {"a terminal without UTF-8", {"name=Oak", "sysop=" + oyvind + " \xC3\xA9", "baud=19200"}, kPlainLocale,
         "sysop: U+00D8 is not in code page 437 and was replaced by ?\nbaud: 19200 was cut to 4 characters: 1920\n",
         {"Oak", "", "1920", "?yvind \x82", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryDirectory folder;
        std::vector<std::string> arguments{"--add"};
        // The assignments follow --add in table order, which matches the order in which their
        // notices are expected.
        arguments.insert(arguments.end(), c.assignments.begin(), c.assignments.end());
        ToolOptions options;
        options.locale = c.locale;
        ToolRun run = RunTool(arguments, folder.path(), options);
        EXPECT_EQ(run.status, 0) << Described(run);
        // Joining the notices to "Added " leaves no room for an extra one between them; with an
        // empty says, the output must open with "Added ".
        EXPECT_TRUE(run.output.starts_with(c.says + "Added ")) << run.output;
        EXPECT_EQ(folder.read("NORVIKA.DAT"), RecordOf(c.stored));
    }
}

TEST(EditEntry, BadInputIsRefusedAndTheDirectoryIsLeftAsItWas) {
    // The entries default to 3, and the full-directory case raises them to 9, the places there are
    // when no capacity is set.
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string says;  // a part of what standard error says
        int entries = 3;
    };
    // Status 2 marks a command that is wrong in itself, and 1 a sound one that this directory
    // cannot satisfy: no entry 99, or no place left. A good assignment before a bad one must not
    // be written either, as phone=212 followed by a blank name shows. In "\xC3(" the first byte
    // opens a two-byte UTF-8 sequence that the parenthesis cannot complete.
    const Case cases[] = {
        {{"--edit", "0", "name=x"}, 2, "the entry to edit is a number from 1"},
        {{"--edit", "-1", "name=x"}, 2, "the entry to edit is a number from 1"},
        {{"--edit", "99", "name=x"}, 1, "there is no entry 99:"},
        {{"--edit"}, 2, "which entry?"},
        {{"--edit", "1", "colour=red"}, 2, "there is no field \"colour\"; the fields are name, phone, baud, sysop, type, hours, notes"},
        {{"--edit", "1", "red"}, 2, "\"red\" is no FIELD=VALUE"},
        {{"--edit", "1", "notes=a\tb"}, 2, "the notes holds the control byte 0x09"},
        {{"--edit", "1", "notes=\x1b[2J"}, 2, "the notes holds the control byte 0x1B"},
        {{"--edit", "1", "name=\xC3("}, 2, "the name is not UTF-8 text"},
        {{"--edit", "1"}, 2, "without them --edit asks on a terminal"},
        {{"--add"}, 2, "without them --add asks on a terminal"},
        {{"--add", "phone=212"}, 2, "an entry needs a name, such as name=\"Harbor Lights\"; nothing added"},
        {{"--add", "name=   "}, 2, "an entry needs a name, such as name=\"Harbor Lights\"; nothing added"},
        {{"--edit", "2", "name="}, 2, "an entry needs a name, such as name=\"Harbor Lights\"; nothing changed"},
        {{"--edit", "2", "phone=212", "name=  "}, 2, "an entry needs a name, such as name=\"Harbor Lights\"; nothing changed"},
        {{"--add", "name=\x7f"}, 2, "the name holds the control byte 0x7F"},
        {{"--add", "name=Ten"}, 1, "the directory is full:", 9},
    };
    for (const Case& c : cases) {
        TemporaryDirectory folder;
        folder.write("NORVIKA.DAT", NumberedRecords(c.entries));
        ToolRun run = RunTool(c.arguments, folder.path());
        EXPECT_EQ(run.status, c.status) << c.arguments.back() << "\n" << Described(run);
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << Described(run);
        // A refusal speaks on standard error alone, so a script reading standard output gets
        // nothing.
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(folder.read("NORVIKA.DAT"), NumberedRecords(c.entries)) << c.arguments.back();
        EXPECT_EQ(folder.files(), std::vector<std::string>{"NORVIKA.DAT"});
    }
}

// Starts one short of the limit, so the same options show both sides of it: the twentieth entry
// goes in and the next is refused.
TEST(EditEntry, AddTakesEntriesUpToTheCapacitySet) {
    TemporaryDirectory folder;
    folder.write("NORVIKA.DAT", NumberedRecords(19));
    ToolOptions options;
    options.environment["NORVIKA_CAPACITY"] = "20";
    ToolRun twentieth = RunTool({"--add", "name=Twenty"}, folder.path(), options);
    EXPECT_EQ(twentieth.status, 0) << Described(twentieth);
    EXPECT_EQ(twentieth.output, "Added Twenty: 20 entries, no place free.\n");
    ToolRun more = RunTool({"--add", "name=More"}, folder.path(), options);
    EXPECT_EQ(more.status, 1) << Described(more);
    EXPECT_NE(more.errors.find("holds the 20 entries it has places for; nothing added"), std::string::npos) << more.errors;
    // Twenty records of 166 bytes make 3320; a larger file would mean that the refused add had
    // written something.
    EXPECT_EQ(folder.read("NORVIKA.DAT").size(), 20u * 166);
}

TEST(EditEntry, BothWaitWhileAnotherProgramHoldsTheLock) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--edit", "2", "name=Changed"}, {"--add", "name=Added"}}) {
        TemporaryDirectory folder;
        folder.write("NORVIKA.DAT", NumberedRecords(3));
        // The lock has to be held before the command starts, or the command could finish without
        // ever meeting it.
        ForeignLock backup(folder / "NORVIKA.DAT");
        ASSERT_TRUE(backup.held());
        // RunTool would sit here until its patience ran out, since the lock is let go further down
        // by this same test. The tool is declared last and so destroyed first: an early return
        // from a failed assertion stops the process before the lock and the folder go.
        DoorTool tool(arguments, folder.path());
        ASSERT_TRUE(SaysItWaits(tool)) << tool.errorsSoFar();
        EXPECT_FALSE(tool.ended()) << arguments[0] << " did not wait for the lock";
        // Read while the lock is still held, this shows that the command writes nothing before it
        // has the lock.
        EXPECT_EQ(folder.read("NORVIKA.DAT"), NumberedRecords(3));
        backup.letGo();
        ToolRun run = tool.finish();
        EXPECT_EQ(run.status, 0) << Described(run);
        // Any difference will do here, as the tables above already check the exact bytes of an
        // edit and an add.
        EXPECT_NE(folder.read("NORVIKA.DAT"), NumberedRecords(3)) << arguments[0];
    }
}

// Waiting for a prompt before answering ties the answer to its field. Enter alone keeps the value
// in brackets.
TEST(EditEntry, OnATerminalEachFieldIsAskedWithTodaysValueAsTheDefault) {
    PtyTerminal terminal;
    terminal.directory().write("NORVIKA.DAT", NumberedRecords(2));
    terminal.start({"--edit", "2"});
    ASSERT_TRUE(terminal.waitForText("name (up to 30 characters) [Board 2]:")) << terminal.screenText();
    terminal.send("Harbor Lights\r");
    ASSERT_TRUE(terminal.waitForText("phone (up to 12 characters) [202-555-0100]:")) << terminal.screenText();
    // Two returns at once: the first keeps the phone, the second answers the baud prompt, which is
    // not waited for. The record at the end shows 2400 kept.
    terminal.send("\r\r");
    ASSERT_TRUE(terminal.waitForText("sysop (up to 30 characters) [Sysop 2]:")) << terminal.screenText();
    terminal.send("\xC3\x98yvind\r");
    // The notice follows the answer directly, before the type is asked for, rather than being
    // saved up for the end.
    ASSERT_TRUE(terminal.waitForText("sysop: \xC3\x98 is not in code page 437 and was replaced by ?")) << terminal.screenText();
    ASSERT_TRUE(terminal.waitForText("type (up to 10 characters) [WILDCAT]:")) << terminal.screenText();
    terminal.send("\r");
    ASSERT_TRUE(terminal.waitForText("hours (up to 10 characters) [24 HRS]:")) << terminal.screenText();
    // Fourteen characters for a field of ten, so "24 hours a" is what remains.
    terminal.send("24 hours a day\r");
    ASSERT_TRUE(terminal.waitForText("hours: 24 hours a day was cut to 10 characters: 24 hours a")) << terminal.screenText();
    terminal.send("\r");  // the notes as they are
    EXPECT_EQ(terminal.waitForExit(), 0) << terminal.screenText();
    // Record 1 must come through unchanged, and record 2 combines the typed values, replaced or
    // cut where needed, with the defaults kept by Enter.
    EXPECT_EQ(terminal.directory().read("NORVIKA.DAT"),
              NumberedRecords(1) + RecordOf({"Harbor Lights", "202-555-0100", "2400", "?yvind", "WILDCAT", "24 hours a", ""}));
}

}  // namespace
}  // namespace e2e
