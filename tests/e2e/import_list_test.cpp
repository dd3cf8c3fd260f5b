// --import as a sysop runs it: another board's NORVIKA.DAT, --list --json or CSV, from a file or a pipe;
// what this directory has already skipped and said; bad lists refused with nothing written.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/directory_records.h"
#include "e2e/door_tool.h"
#include "e2e/temporary_directory.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// This directory: three boards, one with a telnet address.
const std::string kHere = RecordOf({"Harbor Lights", "212-555-0147", "9600", "Ann", "WILDCAT", "24 HRS", ""}) +
                          RecordOf({"Oak Tree", "718-555-0100", "2400", "Pat", "OPUS", "", ""}) +
                          RecordOf({"Pine", "", "", "Lee", "", "", "telnet pine.example.org"});

// Another board's list: one new, one of each kind of duplicate, one repeated, one new again.
const std::string kNew1 = RecordOf({"Lighthouse", "617-555-0101", "", "Kim", "", "", "telnet://light.example.org:2323"});
// A board with nothing but a name, which is enough for it to be added and leaves it nothing else
// to be compared by.
const std::string kNew2 = RecordOf({"Elm Street", "", "", "", "", "", ""});
// Each duplicate matches by one thing alone. HARBOR  lights differs from entry 1 in case and in a
// doubled blank; (718)5550100 has the digits of 718-555-0100; PINE.example.org:23 equals
// pine.example.org because 23 is telnet's default port. Beacon shares its phone with Lighthouse,
// which is in this list and not in the directory, so the list has to be compared with itself as
// well.
const std::string kTheirs = kNew1 + RecordOf({"HARBOR  lights", "", "", "", "", "", ""}) +
                            RecordOf({"Oaks", "(718)5550100", "", "", "", "", ""}) +
                            RecordOf({"Pine Ridge", "", "", "", "", "", "PINE.example.org:23 nightly"}) +
                            RecordOf({"Beacon", "617-555-0101", "", "", "", "", ""}) + kNew2;

// The report after the list's name, with four places to fill: the kind of list, the folder, and
// the verb of each added board. The new entries are 4 and 5 because the directory holds three and
// the skipped boards use up no number.
const std::string kReport =
    " (%s, 6 entries) into NORVIKA.DAT in %s, which held 3 entries:\n"
    "  %s Lighthouse (617-555-0101) as entry 4\n"
    "  skip HARBOR  lights: entry 1 is the same board (the same name)\n"
    "  skip Oaks ((718)5550100): entry 2 is the same board (the same phone number)\n"
    "  skip Pine Ridge: entry 3 is the same board (the same telnet address)\n"
    "  skip Beacon (617-555-0101): the list had the same board before (the same phone number)\n"
    "  %s Elm Street as entry 5\n";

std::string ReportOf(const std::string& start, const std::string& kind, const fs::path& folder, bool dryRun) {
    std::string text = start + kReport;
    // Replaces the first %s still left, so the calls below have to follow the order of the places
    // in kReport. A value that itself held "%s" would be filled by the next call.
    auto put = [&](const std::string& value) { text.replace(text.find("%s"), 2, value); };
    put(kind);
    // The tool names the folder with its links resolved, so the expected text does the same.
    put(fs::canonical(folder).string());
    // The blank after "add" makes it as wide as "skip", so the names line up: "  add  Lighthouse"
    // under "  skip Oaks". "would add" has no such blank.
    put(dryRun ? "would add" : "add ");
    put(dryRun ? "would add" : "add ");
    return text + (dryRun ? "Would add 2 entries; skipped 4. Nothing was written (--dry-run).\n" : "Added 2 entries; skipped 4.\n");
}

// The list as --list --json writes it, with the fields' characters in UTF-8.
std::string JsonOf(const std::vector<BoardFields>& boards) {
    // The fields go into the text without any escaping, so callers must not pass quotes,
    // backslashes or control characters, or the result is no longer JSON.
    std::string json = "{\"capacity\": 9, \"entries\": [";
    for (std::size_t k = 0; k < boards.size(); ++k) {
        const BoardFields& b = boards[k];
        // The comma is put before each entry but the first, so none is left hanging after the
        // last. The std::string in the middle is needed because two plain literals cannot be
        // joined with a plus.
        json += (k ? ",\n" : "\n") + std::string("  {\"number\": ") + std::to_string(k + 1) + ", \"name\": \"" + b.name +
                "\", \"phone\": \"" + b.phone + "\", \"baud\": \"" + b.baud + "\", \"sysop\": \"" + b.sysop +
                "\", \"type\": \"" + b.type + "\", \"hours\": \"" + b.hours + "\", \"notes\": \"" + b.notes + "\", \"shown\": true}";
    }
    return json + "\n]}\n";
}

// The same six boards as kTheirs in the same order. Both are checked against one report, so a
// change to either has to be made in the other, and in the CSV text of the test below.
std::vector<BoardFields> TheirsAsFields() {
    return {{"Lighthouse", "617-555-0101", "", "Kim", "", "", "telnet://light.example.org:2323"},
            {"HARBOR  lights", "", "", "", "", "", ""},
            {"Oaks", "(718)5550100", "", "", "", "", ""},
            {"Pine Ridge", "", "", "", "", "", "PINE.example.org:23 nightly"},
            {"Beacon", "617-555-0101", "", "", "", "", ""},
            {"Elm Street", "", "", "", "", "", ""}};
}

TEST(ImportList, AppendsTheBoardsThisDirectoryLacksFromARecordFileJsonOrStandardInput) {
    struct Case {
        const char* what;
        std::string list;
        bool fromStandardInput;
        const char* kind;
    };
    // The same boards in three forms and by two ways in. The kind has to be worked out from the
    // content: the file's name, theirs.lst, says nothing about it, and standard input has no name
    // at all.
    const Case cases[] = {
        {"records", kTheirs, false, "records of a NORVIKA.DAT"},
        {"JSON", JsonOf(TheirsAsFields()), false, "JSON"},
        {"records on standard input", kTheirs, true, "records of a NORVIKA.DAT"},
        {"JSON on standard input", JsonOf(TheirsAsFields()), true, "JSON"},
        {"CSV", "name,phone,baud,sysop,type,hours,notes\r\n"
                "Lighthouse,617-555-0101,,Kim,,,telnet://light.example.org:2323\r\n\"HARBOR  lights\",,,,,,\r\n"
                "Oaks,(718)5550100,,,,,\r\nPine Ridge,,,,,,PINE.example.org:23 nightly\r\nBeacon,617-555-0101,,,,,\r\n"
                "Elm Street,,,,,,\r\n",
         false, "CSV"},
    };
    for (const Case& c : cases) {
        // The dry run and the real one each get a new folder, so neither sees what the other left.
        for (bool dryRun : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (dryRun ? ", --dry-run" : ""));
            TemporaryDirectory folder;
            folder.write("NORVIKA.DAT", kHere);
            // The list lies in a second folder, which is also the tool's working folder. This
            // shows that a relative list name is looked up there while --dir decides which
            // directory is changed.
            TemporaryDirectory elsewhere;
            elsewhere.write("theirs.lst", c.list);
            ToolOptions options;
            std::vector<std::string> arguments{"--import", c.fromStandardInput ? "-" : "theirs.lst", "--dir", folder.path().string()};
            // The dash makes the tool read standard input. The file is written in these cases too
            // but is not named, so the report has to say "standard input".
            if (c.fromStandardInput) options.input = c.list;
            if (dryRun) arguments.push_back("--dry-run");
            ToolRun run = RunTool(arguments, elsewhere.path(), options);
            ASSERT_EQ(run.status, 0) << Described(run);
            std::string from = c.fromStandardInput ? "standard input" : "theirs.lst";
            // The whole output is compared, so an extra warning or a different order fails too.
            EXPECT_EQ(run.output, ReportOf(std::string(dryRun ? "Would import from " : "Imported from ") + from, c.kind,
                                           folder.path(), dryRun));
            // New records follow the old ones, which stay byte for byte as they were. JSON and CSV
            // have to produce the very bytes of kNew1 and kNew2, including the padding of the
            // empty fields.
            EXPECT_EQ(folder.read("NORVIKA.DAT"), dryRun ? kHere : kHere + kNew1 + kNew2);
            // Neither a dry run nor a real one may leave another file, such as a temporary one, in
            // the directory's folder.
            EXPECT_EQ(folder.files(), std::vector<std::string>{"NORVIKA.DAT"});
        }
    }
}

TEST(ImportList, TakesJsonCharactersAsCodePage437AndSaysWhatItCannotTake) {
    TemporaryDirectory folder;
    // The first name holds the same letter twice, once as an escape and once as raw UTF-8, and
    // both have to become the one byte 82. The 40 letters of the sysop are more than the field
    // holds. Entries 2 to 5 each fail in their own way, and the last has an unknown member with
    // nested values that must not stop it.
    folder.write("list.json",
                 "[{\"name\": \"Caf\\u00e9 \xC3\xA9\", \"sysop\": \"" + std::string(40, 's') + "\"}, {\"name\": \"\"},"
                 " {\"name\": \"Bell\\u0007\"}, {\"name\": false}, \"Oak\", {\"name\": \"Ok\", \"extra\": [1, {}]}]");
    ToolRun run = RunTool({"--import", "list.json"}, folder.path());
    ASSERT_EQ(run.status, 0) << Described(run);
    EXPECT_NE(run.output.find("  skip list entry 2: it has no name\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("  skip list entry 3: its name holds control bytes\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("  skip list entry 4: its name is neither text nor a number\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("  skip list entry 5: it is not an object of fields\n"), std::string::npos) << run.output;
    // Six entries: the first and the last are added, the four between them skipped. One that
    // cannot be taken does not end the import.
    EXPECT_NE(run.output.find("Added 2 entries; skipped 4.\n"), std::string::npos) << run.output;
    // There was no NORVIKA.DAT before, so the file is made here and holds just the two records.
    // The sysop is cut to 30 letters without the entry being refused.
    EXPECT_EQ(folder.read("NORVIKA.DAT"), RecordOf({"Caf\x82 \x82", "", "", std::string(30, 's'), "", "", ""}) +
                                              RecordOf({"Ok", "", "", "", "", "", ""}));
}

// A list is told apart by what it holds, never taken for another kind: JSON after a byte-order
// mark, records only when whole and free of control bytes, CSV by its header line; anything else is
// refused, saying what it looks like.
TEST(ImportList, EachKindOfListIsToldApartAndWhatIsNoneIsRefusedSayingWhatItLooksLike) {
    // The second row has a comma inside quotes and doubled quotes that stand for one. Its sysop
    // starts with a letter that code page 437 does not have, so it is stored as "?yvind".
    const std::string csv =
        "name,phone,baud,sysop,type,hours,notes\r\n"
        "Lighthouse,617-555-0101,,Kim,,,\"telnet://light.example.org:2323\"\r\n"
        "\"Elm, Street\",,,\"\xC3\x98yvind \"\"Ed\"\"\",,,\r\n";
    // 15, 24 and 11 bytes with the line ends, which makes the 50 that the refusal below has to
    // name.
    const std::string text = "Boards I like:\nLighthouse 617-555-0101\nElm Street\n";
    struct Case {
        const char* what;
        std::string list;
        int status;
        std::string says;   // on standard output when taken, on standard error when refused
        std::string added;  // the records NORVIKA.DAT holds after
    };
    // Several lists are sized to look like records. "name", its line end, 160 letters and another
    // line end make 166 bytes, yet the header line makes it CSV. 165 letters and a line end are
    // also 166, but the line end falls into the notes as a control byte, so it is refused. 166
    // whole bytes and 100 more make the 266 of the torn list. A byte-order mark is passed over
    // before JSON or CSV, while records after one are refused and counted without it.
    const Case cases[] = {
        {"JSON after a byte-order mark", "\xEF\xBB\xBF" + JsonOf({TheirsAsFields()[0], TheirsAsFields()[5]}), 0,
         "Imported from list (JSON, 2 entries)", kNew1 + kNew2},
        {"records whose first name starts with a bracket", RecordOf({"[Elite] BBS", "", "", "", "", "", ""}), 0,
         "Imported from list (records of a NORVIKA.DAT, 1 entry)", RecordOf({"[Elite] BBS", "", "", "", "", "", ""})},
        {"CSV with a header line", csv, 0, "Imported from list (CSV, 2 entries)",
         kNew1 + RecordOf({"Elm, Street", "", "", "?yvind \"Ed\"", "", "", ""})},
        {"CSV after a byte-order mark, LF line ends", "\xEF\xBB\xBF Notes , NAME,Url\nnightly,Elm Street,x\n", 0,
         "  no fields, left out of every entry: \"Url\"\n", RecordOf({"Elm Street", "", "", "", "", "", "nightly"})},
        {"a CSV file 166 bytes long is no record", "name\n" + std::string(160, 'x') + "\n", 0,
         "Imported from list (CSV, 1 entry)", RecordOf({std::string(30, 'x'), "", "", "", "", "", ""})},
        {"torn records", kNew1 + std::string(100, 'x'), 1,
         "neither JSON nor NORVIKA.DAT records: 266 bytes, not a whole number of 166-byte records; the first line reads '" +
             kNew1.substr(0, 40) + "...'", ""},
        {"plain text", text, 1,
         "neither JSON nor NORVIKA.DAT records: 50 bytes, not a whole number of 166-byte records; the first line reads "
         "'Boards I like:' (a CSV list starts with a line naming its fields, such as name,phone,notes); nothing imported",
         ""},
        {"text of a record's length", std::string(165, 'x') + "\n", 1,
         "neither JSON nor NORVIKA.DAT records: 166 bytes, control bytes in the notes of what would be record 1; the "
         "first line reads '" + std::string(40, 'x') + "...'", ""},
        {"records after a byte-order mark", "\xEF\xBB\xBF" + kNew1, 1,
         "neither JSON nor NORVIKA.DAT records: 166 bytes, a UTF-8 byte-order mark at the start;", ""},
        {"a CSV header without a name", "phone,notes\n212,x\n", 1, "the list is CSV whose header line names no name column", ""},
        {"CSV with a quote out of place", "name,notes\nElm \"St\",x\n", 1,
         "the list is not valid CSV at line 2: a quote inside a cell that does not start with one; nothing imported", ""},
        {"CSV with an open quote", "name,notes\n\"Elm,x\n", 1, "the list is not valid CSV at line 3: the quoted cell that starts on line 2 is never closed", ""},
        {"a SyncTERM dialing directory after a comment", "; boards\n\n[Harbor]\n\tAddress=harbor.example.org\n\tPort=2323\n", 0,
         "Imported from list (a SyncTERM dialing directory, 1 entry)",
         RecordOf({"Harbor", "", "", "", "", "", "telnet://harbor.example.org:2323"})},
        // A section's name a caller could not type, or not UTF-8, skips that board alone.
        {"a dialing directory with names that cannot be taken",
         "[Ha\x0F" "bor]\nAddress=harbor.example.org\n[Caf\xE9]\nAddress=cafe.example.org\n[Elm]\nAddress=elm.example.org\n", 0,
         "Imported from list (a SyncTERM dialing directory, 3 entries)",
         RecordOf({"Elm", "", "", "", "", "", "telnet://elm.example.org"})},
        {"a JSON array on one line is no dialing directory", "[{\"name\": \"Elm Street\"}]", 0,
         "Imported from list (JSON, 1 entry)", RecordOf({"Elm Street", "", "", "", "", "", ""})},
        {"nothing", "", 1, "the list is empty; nothing imported", ""},
        {"a control byte shown safely", "\x1b[2Jname?\n", 1, "the first line reads '?[2Jname?'", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryDirectory folder;
        folder.write("list", c.list);
        ToolRun run = RunTool({"--import", "list"}, folder.path());
        // EXPECT instead of ASSERT, so a wrong status still lets the checks below show what the
        // tool said and wrote.
        EXPECT_EQ(run.status, c.status) << Described(run);
        // The message is looked for on standard output when the list is taken and on standard
        // error when it is refused.
        EXPECT_NE((c.status == 0 ? run.output : run.errors).find(c.says), std::string::npos) << Described(run);
        // The other stream has to stay empty: no warnings beside a list that was taken, and no
        // half of a report before a refusal.
        EXPECT_EQ(c.status == 0 ? run.errors : run.output, "");
        // An empty added stands for a refusal, after which not even an empty NORVIKA.DAT may have
        // been made.
        if (c.added.empty()) EXPECT_EQ(folder.files(), std::vector<std::string>{"list"});
        else EXPECT_EQ(folder.read("NORVIKA.DAT"), c.added);
    }
}

// Members that are no field are named once for the whole list, with the field they are close to;
// a number where text belongs is that number's text.
TEST(ImportList, SaysOnceWhichJsonMembersAreNoFieldsAndTakesNumbersAsText) {
    TemporaryDirectory folder;
    // Member names are matched with their case, so "Name" is unknown here although a CSV header
    // may say NAME. "number", "telnet" and "shown" are members that the tool's own listing writes,
    // so they pass without a remark. "nam" comes in two entries to show that it is named once.
    folder.write("list.json",
                 "{\"entries\": [{\"number\": 1, \"name\": \"Oak\", \"Name\": \"x\", \"nam\": \"y\", \"url\": \"z\","
                 " \"baud\": 2400, \"telnet\": \"oak.org\", \"shown\": true},"
                 " {\"name\": \"Elm\", \"baud\": 3.36e1, \"phone\": 2125550100, \"nam\": 1, \"\\u001b[2J\": 0},"
                 " {\"name\": \"Ash\", \"baud\": 1e400}, {\"name\": \"Fir\", \"baud\": [9600]}]}");
    ToolRun run = RunTool({"--import", "list.json"}, folder.path());
    ASSERT_EQ(run.status, 0) << Described(run);
    // The match runs from the end of the report's first line to the first added board, so the
    // unknown members have to be told before the entries. The control character in a member's name
    // is printed as an escape and does not reach the terminal.
    EXPECT_NE(run.output.find(":\n  no fields, left out of every entry: \"Name\" (did you mean name?), \"nam\" (did you "
                              "mean name?), \"url\", \"\\u001b[2J\"\n  add  Oak as entry 1\n"),
              std::string::npos)
        << run.output;
    // 1e400 is a valid JSON number, but written out as digits it would have 401 of them.
    EXPECT_NE(run.output.find("  skip list entry 3, Ash: its baud is a number too long to write out\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("  skip list entry 4, Fir: its baud is neither text nor a number\n"), std::string::npos) << run.output;
    // The telnet member is passed over and not stored: Oak's notes stay empty. Numbers are stored
    // as plain digits, so 3.36e1 becomes 33.6 and the phone keeps all ten digits.
    EXPECT_EQ(folder.read("NORVIKA.DAT"), RecordOf({"Oak", "", "2400", "", "", "", ""}) +
                                              RecordOf({"Elm", "2125550100", "33.6", "", "", "", ""}));

    // Twenty unknown members, x0 to x19. Eight are named, ending with x7, and the remaining 12 are
    // counted, so a strange list cannot flood the report.
    std::string many = "[{\"name\": \"Oak\"";
    for (int k = 0; k < 20; ++k) many += ", \"x" + std::to_string(k) + "\": 1";
    folder.write("many.json", many + "}]");
    ToolRun more = RunTool({"--import", "many.json", "--dry-run"}, folder.path());
    EXPECT_NE(more.output.find("\"x7\" and 12 more\n"), std::string::npos) << more.output;
}

TEST(ImportList, ALongListIsCutAtTheCapacityAndSaysSo) {
    std::vector<BoardFields> boards;
    // All names differ and the other fields are empty, so no board is skipped as a duplicate and
    // the numbers below depend on the capacity alone.
    for (int k = 1; k <= 10000; ++k) boards.push_back({"Board " + std::to_string(k), "", "", "", "", "", ""});
    TemporaryDirectory folder;
    folder.write("NORVIKA.DAT", kHere);
    folder.write("big.json", JsonOf(boards));
    for (const char* capacity : {"9", "999"}) {
        ToolOptions options;
        options.environment["NORVIKA_CAPACITY"] = capacity;
        ToolRun run = RunTool({"--import", "big.json", "--dry-run"}, folder.path(), options);
        ASSERT_EQ(run.status, 0) << Described(run);
        // The three boards already there take their places first. A capacity of 9 leaves 6 and
        // skips 9994; 999 leaves 996 and skips 9004.
        int places = std::stoi(capacity) - 3;
        // At 9 the report says how to make room, and 990 is the 999 of the largest capacity less
        // the 9 in force. At 999 there is nothing larger to offer. The std::string makes this a
        // comparison of text and not of pointers.
        const std::string more = std::string(capacity) == "9"
                                     ? " (NORVIKA_CAPACITY=999, or CAPACITY=999 in the configuration file, makes room for 990 more)"
                                     : ", the largest there is";
        // One line stands for all the boards that found no place, where a line for each would fill
        // thousands. The end of the output is shown on a failure because that is where the line
        // belongs.
        EXPECT_NE(run.output.find("  " + std::to_string(10000 - places) +
                                  " entries more not to be added: the directory is full at its capacity of " + capacity +
                                  more + "\n"),
                  std::string::npos)
            << run.output.substr(run.output.size() - 300);
        EXPECT_NE(run.output.find("Would add " + std::to_string(places) + " entries; skipped " + std::to_string(10000 - places)),
                  std::string::npos);
    }
    // This run sets no capacity and really writes: the file ends at nine records, the three old
    // ones and six new.
    ToolRun run = RunTool({"--import", "big.json"}, folder.path());
    ASSERT_EQ(run.status, 0) << Described(run);
    EXPECT_EQ(folder.read("NORVIKA.DAT").size(), 9u * 166);
}

TEST(ImportList, WhatIsNoListIsRefusedWithNothingWritten) {
    TemporaryDirectory folder;
    folder.write("NORVIKA.DAT", kHere);
    // The bracket that closes the second line stands where a comma or a brace belongs. Counting
    // the blank at its start, it is the 16th character, which is the column the message has to
    // give.
    folder.write("bad.json", "{\"entries\": [{\"name\": \"Oak\"},\n {\"name\": \"Elm\"]}");
    // Valid JSON, but an object without "entries", so it has to be refused for what it lacks and
    // not for its syntax.
    folder.write("none.json", "{\"boards\": []}");
    ::mkfifo((folder / "pipe").c_str(), 0600);
    fs::create_directory(folder / "folder");
    { std::ofstream huge(folder / "huge.dat"); }
    // The size alone has to be enough for the refusal, since the file is far above the limit of 16
    // MB and reading it through would gain nothing.
    fs::resize_file(folder / "huge.dat", 200ull * 1024 * 1024);  // sparse: nothing is written to the disk
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        int status;
        std::string says;
    };
    // A list that cannot be taken ends with 1 and a wrong command line with 2. The unfinished
    // array on standard input is 16 characters long, so its fault is at column 17, just past the
    // end. Opening a FIFO that has no writer would normally wait, so it has to be recognised by
    // its kind first.
    const Case cases[] = {
        {{"--import", "bad.json"}, "", 1, "the list is not valid JSON at line 2, column 16: expected a comma or the object's closing brace; nothing imported"},
        {{"--import", "-"}, "[{\"name\": \"Oak\"}", 1, "the list is not valid JSON at line 1, column 17: the text ends where a comma"},
        {{"--import", "none.json"}, "", 1, "the JSON holds no list of entries"},
        {{"--import", "pipe"}, "", 1, "pipe is a FIFO, which may never end: give a list's file, or - for standard input; nothing imported"},
        {{"--import", "folder"}, "", 1, "folder is a folder: give a list's file"},
        {{"--import", "huge.dat"}, "", 1, "huge.dat holds 200 MB, more than the 16 MB of the largest list taken; nothing imported"},
        {{"--import", "missing.dat"}, "", 1, "cannot open missing.dat: No such file or directory; nothing imported"},
        {{"--import"}, "", 2, "which list?"},
        {{"--import", "a", "b"}, "", 2, "unexpected argument b"},
        {{"--import", "bad.json", "--force"}, "", 2, "unknown option --force"},
    };
    // The cases share one folder, because none of them may change it. The check of NORVIKA.DAT
    // after each one shows which case broke that.
    for (const Case& c : cases) {
        ToolOptions options;
        options.input = c.input;
        ToolRun run = RunTool(c.arguments, folder.path(), options);
        EXPECT_EQ(run.status, c.status) << Described(run);
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << Described(run);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(folder.read("NORVIKA.DAT"), kHere);
    }
    ToolOptions lines;
    lines.input = "name\n";
    // One row more than the 250000 allowed. At two bytes a row the text is about half a megabyte,
    // so it is the limit on rows that is met and not the one on size. The rows all name the same
    // board, so they have to be counted before duplicates are sorted out.
    for (int k = 0; k < 250'001; ++k) lines.input += "x\n";
    ToolRun csv = RunTool({"--import", "-"}, folder.path(), lines);
    EXPECT_EQ(csv.status, 1) << Described(csv);
    EXPECT_NE(csv.errors.find("the list is CSV of more than 250000 boards"), std::string::npos) << csv.errors;
    EXPECT_EQ(folder.read("NORVIKA.DAT"), kHere);
    ToolOptions big;
    // 17 MB through a pipe, whose length cannot be asked for beforehand as a file's can, so the
    // limit has to be kept while reading.
    big.input = std::string(17 * 1024 * 1024, 'x');
    ToolRun run = RunTool({"--import", "-"}, folder.path(), big);
    EXPECT_EQ(run.status, 1) << Described(run);
    EXPECT_NE(run.errors.find("standard input is larger than 16 MB"), std::string::npos) << run.errors;
    // The directory is compared once more after the largest input, as a refusal in the middle of
    // reading must not have written anything either.
    EXPECT_EQ(folder.read("NORVIKA.DAT"), kHere);
}

}  // namespace
}  // namespace e2e
