// The sysop's commands that look after NORVIKA.DAT without a call (--list, --remove, --export,
// --check), each run by the real door on the same fixtures: no file, an empty one, 3 entries, a full
// directory, a torn tail, 12 records, a read-only file.
#include <fcntl.h>
#include <iconv.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/door_copy.h"
#include "e2e/door_tool.h"
#include "e2e/pty_terminal.h"
#include "e2e/temporary_directory.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Adding width spaces before cutting gives exactly width bytes whatever the length: "2400" at 10
// gets six spaces, a longer text loses its end.
std::string Padded(const std::string& text, std::size_t width) { return (text + std::string(width, ' ')).substr(0, width); }

// Record k of the fixtures, built here apart from the door: name, phone, baud, sysop, type, hours, notes.
std::string Record(int k, const std::string& sysop = "") {
    std::string n = std::to_string(k);
    // The widths add up to 166 bytes, the record length the other tests count with. Record 1 has
    // the phone 311-555-0100; from record 90 on the number is 13 characters or more and loses its
    // end. Odd records have notes and even ones blanks, so both kinds of row are met.
    return Padded("Board " + n, 30) + Padded("3" + std::to_string(10 + k) + "-555-0100", 12) + Padded("2400", 4) +
           Padded(sysop.empty() ? "Sysop " + n : sysop, 30) + Padded("WILDCAT", 10) + Padded("24 HRS", 10) +
           Padded(k % 2 ? "Notes of board " + n : "", 70);
}

// Records `first` to `last`, leaving out `without`.
std::string Records(int first, int last, int without = 0) {
    std::string bytes;
    // Records count from 1, so the default without = 0 leaves none out; Records(1, 3, 2) is
    // records 1 and 3.
    for (int k = first; k <= last; ++k)
        if (k != without) bytes += Record(k);
    return bytes;
}

// Shorter than the 166 bytes of a record, so behind whole records it is always a part of one. It
// must stay above kTorn, which is built from it when the program starts.
const std::string kTornTail(100, '\xFE');

// One state of NORVIKA.DAT to start from. Bytes of nothing and bytes of "" differ: the first makes
// no file, the second an empty one.
struct Fixture {
    const char* name;
    std::optional<std::string> bytes;  // nothing: no NORVIKA.DAT
    bool readOnly = false;
};

const Fixture kNoFile{"no file", std::nullopt};
const Fixture kEmpty{"an empty file", ""};
const Fixture kThree{"3 entries", Records(1, 3)};
const Fixture kFull{"a full file", Records(1, 9)};
const Fixture kTorn{"a torn tail", Records(1, 3) + kTornTail};
// Three more than the 9 places the expected messages speak of, so entries 10 to 12 are the ones
// calls leave out.
const Fixture kTwelve{"12 records", Records(1, 12)};
const Fixture kReadOnly{"a read-only file", Records(1, 3), true};

// googletest calls this to name the parameter in its messages, in place of a dump of the struct's
// bytes.
void PrintTo(const Fixture& fixture, std::ostream* out) { *out << fixture.name; }

// The one line every command gives when the directory holds more records than a call uses.
std::string WaysOut(int records) {
    // The number of records is also the capacity to raise to, so the text follows what a command
    // leaves: 12 before one entry is removed, 11 after it. The line ends in a newline, which
    // counts where a test looks for the whole of it.
    std::string n = std::to_string(records);
    return n + " records are more than the capacity of 9: raise it (NORVIKA_CAPACITY=" + n + ", or CAPACITY=" + n +
           " in the configuration file) or cut the rest (norvika-door --check --repair --keep 9).\n";
}
const std::string kTwelveWaysOut = WaysOut(12);

// A door's folder holding the fixture.
class DoorFolder {
public:
    explicit DoorFolder(const Fixture& fixture) {
        if (!fixture.bytes) return;
        folder_.write("NORVIKA.DAT", *fixture.bytes);
        // Taken away only after the write, which a read-only file could refuse.
        if (fixture.readOnly) fs::permissions(file(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    fs::path path() const { return folder_.path(); }
    fs::path file() const { return folder_ / "NORVIKA.DAT"; }
    std::optional<std::string> directory() const {
        // A missing file gives nothing and an emptied one "", so comparing with Fixture::bytes
        // tells a deleted directory from a cut one.
        if (!fs::exists(file())) return std::nullopt;
        return ReadWholeFile(file());
    }
    std::vector<std::string> files() const { return folder_.files(); }
    const TemporaryDirectory& folder() const { return folder_; }

private:
    TemporaryDirectory folder_;
};

std::string Described(const ToolRun& run) {
    // run.status is empty when there is no exit status yet, and the message says so instead of
    // reading a missing number.
    return "status " + (run.status ? std::to_string(*run.status) : std::string("(still running)")) + "\noutput:\n" +
           run.output + "\nerrors:\n" + run.errors;
}

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// What a command does to one fixture: its status, what it says (a report on standard output, a
// failure on standard error), and the directory it leaves (nothing: as it was).
struct CommandCase {
    Fixture fixture;
    std::vector<std::string> arguments;
    int status;
    std::string says;
    // Nothing stands for the fixture's own bytes; "" is a file cut to no records, as --keep 0
    // leaves it.
    std::optional<std::string> leaves;
};

void PrintTo(const CommandCase& c, std::ostream* out) {
    *out << c.fixture.name << ":";
    for (const auto& argument : c.arguments) *out << " " << argument;
}

class DirectoryCommand : public testing::TestWithParam<CommandCase> {};

TEST_P(DirectoryCommand, SaysWhatItFoundAndLeavesTheDirectoryWholeWithNothingBeside) {
    const CommandCase& c = GetParam();
    DoorFolder folder(c.fixture);
    ToolRun run = RunTool(c.arguments, folder.path());
    EXPECT_EQ(run.status, c.status) << Described(run);
    // Searched in both streams joined, so a row need not say whether its text is a report or an
    // error.
    EXPECT_TRUE(Holds(run.output + run.errors, c.says)) << "no \"" << c.says << "\" in\n" << Described(run);
    // Without an expected result the bytes must be the fixture's own, which for no file means that
    // none was made.
    EXPECT_EQ(folder.directory(), c.leaves ? c.leaves : c.fixture.bytes);
    // The whole folder is compared, so a temporary file left behind fails the row as surely as a
    // missing NORVIKA.DAT.
    std::vector<std::string> expected;
    if (c.fixture.bytes) expected.push_back("NORVIKA.DAT");
    EXPECT_EQ(folder.files(), expected) << "a file made or left beside it";
    if (c.fixture.readOnly) {
        // The mask keeps the permission bits, to see that a command did not leave the file
        // writable when it was not before.
        EXPECT_EQ(fs::status(folder.file()).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
}

// Listing succeeds in these rows on every state of the file, even a torn or an overfull one; only
// the unknown option gives 2. Free places are 9 less the whole records and never below 0: 3
// entries leave 6, and 12 leave none. The torn tail is counted on its own and takes no place.
INSTANTIATE_TEST_SUITE_P(
    List, DirectoryCommand,
    testing::Values(
        CommandCase{kNoFile, {"--list"}, 0, "No NORVIKA.DAT in ", {}},
        CommandCase{kEmpty, {"--list"}, 0, ": no entries, 9 of 9 places free.", {}},
        CommandCase{kThree, {"--list"}, 0, ": 3 entries, 6 of 9 places free.", {}},
        CommandCase{kFull, {"--list"}, 0, ": 9 entries, no place free.", {}},
        CommandCase{kTorn, {"--list"}, 0, "ends in 100 bytes of a torn record", {}},
        CommandCase{kTwelve, {"--list"}, 0, "12 entries, no place free. Calls show only entries 1 to 9.\n" + kTwelveWaysOut, {}},
        CommandCase{kReadOnly, {"--list"}, 0, ": 3 entries, 6 of 9 places free.", {}},
        CommandCase{kNoFile, {"--list", "--json"}, 0, "\"exists\": false,\n  \"capacity\": 9,\n  \"count\": 0,\n  \"free\": 9", {}},
        CommandCase{kEmpty, {"--list", "--json"}, 0, "\"count\": 0,\n  \"free\": 9,\n  \"tornTailBytes\": 0,\n  \"entries\": []", {}},
        CommandCase{kFull, {"--list", "--json"}, 0, "\"count\": 9,\n  \"free\": 0,", {}},
        CommandCase{kTorn, {"--list", "--json"}, 0, "\"count\": 3,\n  \"free\": 6,\n  \"tornTailBytes\": 100,", {}},
        CommandCase{kTwelve, {"--list", "--json"}, 0, "{\"number\": 10, \"last_tried\": null, \"last_answered\": null, \"name\": \"Board 10\"", {}},
        CommandCase{kThree, {"--list", "--yes"}, 2, "unknown option --yes", {}}));

// Status 1 means the removal was refused and 2 that the command line made no sense; both leave the
// file alone. One number that does not exist stops the whole removal, even beside one that does (3
// and 13 of 12). Numbers may overlap: 5-7, 6-9 and 12 name 5, 6, 7, 8, 9 and 12, six entries, so 6
// of the 12 are left. Four boards are named in full, six as three and a count. A torn tail stays
// behind the records that are kept.
INSTANTIATE_TEST_SUITE_P(
    Remove, DirectoryCommand,
    testing::Values(
        CommandCase{kNoFile, {"--remove", "1", "--yes"}, 1, "there is no entry 1", {}},
        CommandCase{kEmpty, {"--remove", "1", "--yes"}, 1, "there is no entry 1", {}},
        CommandCase{kThree, {"--remove", "2", "--yes"}, 0, "Removed entry 2, Board 2 (312-555-0100): 2 entries left, 7 of 9 places free.", Records(1, 3, 2)},
        CommandCase{kThree, {"--remove", "--yes", "4"}, 1, "there is no entry 4", {}},
        CommandCase{kThree, {"--remove", "0", "--yes"}, 2, "a number from 1", {}},
        CommandCase{kThree, {"--remove", "2"}, 1, "no terminal to ask on; --yes removes entry 2", {}},
        CommandCase{kFull, {"--remove", "1", "--yes"}, 0, "8 entries left, 1 of 9 places free.", Records(2, 9)},
        CommandCase{kFull, {"--remove", "9", "--yes"}, 0, "8 entries left", Records(1, 8)},
        CommandCase{kTorn, {"--remove", "3", "--yes"}, 0, "still ends in 100 bytes of a torn record", Records(1, 2) + kTornTail},
        CommandCase{kTwelve, {"--remove", "10", "--yes"}, 0, "11 entries left, no place free.\n" + WaysOut(11), Records(1, 12, 10)},
        CommandCase{kReadOnly, {"--remove", "1", "--yes"}, 1, "NORVIKA.DAT is read-only; nothing removed", {}},
        CommandCase{kTwelve, {"--remove", "2", "4-6", "--yes"}, 0,
                    "Removed 4 entries (2, 4-6: Board 2, Board 4, Board 5 and Board 6): 8 entries left, 1 of 9 places free.",
                    Records(1, 1) + Records(3, 3) + Records(7, 12)},
        CommandCase{kTwelve, {"--remove", "5-7", "6-9", "12", "--yes"}, 0,
                    "Removed 6 entries (5-7, 6-9, 12: Board 5, Board 6, Board 7 and 3 more): 6 entries left",
                    Records(1, 4) + Records(10, 11)},
        CommandCase{kTorn, {"--remove", "1-2", "--yes"}, 0, "still ends in 100 bytes of a torn record", Records(3, 3) + kTornTail},
        CommandCase{kTwelve, {"--remove", "3", "13", "--yes"}, 1, "there is no entry 13", {}},
        CommandCase{kTwelve, {"--remove", "3", "5-9"}, 1,
                    "nothing removed: there is no terminal to ask on; --yes removes 6 entries (3, 5-9: Board 3, Board 5, "
                    "Board 6 and 3 more) without asking", {}},
        CommandCase{kThree, {"--remove", "2-3"}, 1,
                    "no terminal to ask on; --yes removes 2 entries (2-3: Board 2 and Board 3) without asking", {}},
        CommandCase{kThree, {"--remove", "3-2", "--yes"}, 2, "the range 3-2 ends before it starts", {}},
        CommandCase{kThree, {"--remove", "1", "2-", "--yes"}, 2, "a number from 1 or a range", {}}));

// A torn tail, too many records or a control byte make --check end in 1. --repair on its own cuts
// only a torn tail: twelve records stay twelve and the status stays 1, and going down to 9 takes
// --keep. A --keep larger than the file changes nothing. With --keep 2 on the torn file both
// record 3 and the tail go. The ESC after "Ma" is the third byte of its field, hence column 3.
// Keeping 0 leaves an empty file, not a missing one.
INSTANTIATE_TEST_SUITE_P(
    Check, DirectoryCommand,
    testing::Values(
        CommandCase{kNoFile, {"--check"}, 0, "Nothing to check.", {}},
        CommandCase{kEmpty, {"--check"}, 0, "no whole records; 9 of 9 places free.\nNORVIKA.DAT is sound.", {}},
        CommandCase{kThree, {"--check"}, 0, "3 whole records: calls show entries 1 to 3; 6 of 9 places free.\nNORVIKA.DAT is sound.", {}},
        CommandCase{kFull, {"--check"}, 0, "NORVIKA.DAT is sound.", {}},
        CommandCase{kTorn, {"--check"}, 1, "A torn last record: 100 bytes after record 3.", {}},
        CommandCase{kTwelve, {"--check"}, 1, "calls never show, search or export entries 10 to 12.\n  " + kTwelveWaysOut, {}},
        CommandCase{kReadOnly, {"--check"}, 0, "Read-only: --remove and --repair leave it as it is; calls list and search it, and an add is error 70.", {}},
        CommandCase{Fixture{"a sysop typed with ESC", Records(1, 1) + Record(2, "Ma\x1b[2Jra")}, {"--check"}, 1,
                    "Entry 2, sysop: control byte 0x1B in column 3", {}},
        CommandCase{kEmpty, {"--check", "--repair"}, 0, "NORVIKA.DAT is sound.", {}},
        CommandCase{kTorn, {"--check", "--repair", "--yes"}, 0, "Cut a torn last record of 100 bytes; every whole record is kept.", Records(1, 3)},
        CommandCase{Fixture{"a record and a bit", std::string(Record(1)) + "x"}, {"--check", "--repair", "--yes"}, 0, "NORVIKA.DAT is sound.", Record(1)},
        CommandCase{kTwelve, {"--check", "--repair"}, 1, "NORVIKA.DAT is not sound.", {}},
        CommandCase{Fixture{"a read-only torn tail", Records(1, 3) + kTornTail, true}, {"--check", "--repair"}, 1,
                    "NORVIKA.DAT is read-only; nothing cut", {}},
        CommandCase{kTwelve, {"--check", "--repair", "--keep", "9", "--yes"}, 0,
                    "Cutting 3 records after record 9.\nCut 3 records after record 9; records 1 to 9 are kept.", Records(1, 9)},
        CommandCase{kTorn, {"--check", "--repair", "--keep", "2", "--yes"}, 0, "NORVIKA.DAT is sound.", Records(1, 2)},
        CommandCase{kThree, {"--check", "--repair", "--keep", "9"}, 0, "NORVIKA.DAT is sound.", {}},
        // What --repair cuts is asked about as a removal is: without a terminal, only with --yes.
        CommandCase{kTorn, {"--check", "--repair"}, 1,
                    "nothing cut: there is no terminal to ask on; --yes cuts a torn last record of 100 bytes without asking", {}},
        CommandCase{kTwelve, {"--check", "--repair", "--keep", "2"}, 1,
                    "nothing cut: there is no terminal to ask on; --yes cuts 10 records after record 2 (Board 3, Board 4, "
                    "Board 5 and 7 more) without asking", {}},
        CommandCase{kThree, {"--check", "--repair", "--keep", "0"}, 1,
                    "--yes cuts 3 records after record 0 (Board 1, Board 2 and Board 3) without asking", {}},
        CommandCase{kTorn, {"--check", "--repair", "--keep", "1"}, 1,
                    "--yes cuts 2 records after record 1 (Board 2 and Board 3) and a torn last record of 100 bytes without asking", {}},
        CommandCase{kThree, {"--check", "--repair", "--keep", "0", "--yes"}, 0, "no whole records", ""},
        CommandCase{kThree, {"--check", "--yes"}, 2, "--yes goes with --repair", {}},
        CommandCase{kThree, {"--check", "--keep", "2"}, 2, "--keep goes with --repair", {}},
        CommandCase{kThree, {"--check", "--repair", "--keep", "x"}, 2, "--keep takes the number of records to keep", {}},
        CommandCase{Fixture{"a read-only twelve", Records(1, 12), true}, {"--check", "--repair", "--keep", "9"}, 1,
                    "NORVIKA.DAT is read-only; nothing cut", {}}));

// Something in the way of the file, or of the folder: a clear message and status 1, nothing changed.
INSTANTIATE_TEST_SUITE_P(
    Unreadable, DirectoryCommand,
    testing::Values(CommandCase{kThree, {"--list", "--dir", "no-such-folder"}, 1, "cannot work in the folder no-such-folder", {}},
                    CommandCase{kThree, {"--remove", "--dir"}, 2, "--dir needs the folder", {}},
                    CommandCase{kThree, {"--check", "extra"}, 2, "unexpected argument extra", {}}));

// NORVIKA.DAT is a folder or a FIFO: every command says so at once and changes nothing; --check
// says it could not check.
TEST(DirectoryCommands, ADirectoryFileThatIsNoRegularFileIsRefusedByEveryCommandAtOnce) {
    struct Kind {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::string says;
    };
    // A plain open of a FIFO for reading waits for a writer, and here none ever comes, so a
    // command that opened it that way would hang instead of answering.
    const Kind kinds[] = {
        {"a folder", [](const fs::path& path) { fs::create_directory(path); }, "NORVIKA.DAT: Is a directory"},
        {"a FIFO", [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); },
         "NORVIKA.DAT is a FIFO, not a regular file"},
    };
    for (const Kind& kind : kinds) {
        // Each of the two kinds meets all six command lines in a folder of its own, twelve runs,
        // so what one command did cannot help the next.
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"--list"}, {"--list", "--json"}, {"--remove", "1", "--yes"}, {"--export"},
              {"--check"}, {"--check", "--repair"}}) {
            SCOPED_TRACE(std::string(kind.name) + ": " + arguments[0] + (arguments.size() > 1 ? " " + arguments[1] : ""));
            TemporaryDirectory folder;
            kind.make(folder / "NORVIKA.DAT");
            ToolRun run = RunTool(arguments, folder.path());
            // --check uses 2 here because its 1 already means a file that was read and found
            // unsound.
            EXPECT_EQ(run.status, arguments[0] == "--check" ? 2 : 1) << Described(run);
            EXPECT_TRUE(Holds(run.errors, kind.says)) << Described(run);
            EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1)
                << "something made beside it";
        }
    }
}

// --list --json of a folder whose name is not UTF-8 (Latin-1): the JSON is UTF-8 all the same, the
// byte that is none shown as U+FFFD.
TEST(DirectoryCommands, ListJsonIsValidUtf8WhateverTheFolderIsNamed) {
    TemporaryDirectory parent;
    // 0xE9 opens a three-byte sequence in UTF-8, and the slash after it cannot continue one, so
    // the path is invalid as UTF-8.
    fs::path folder = parent / "caf\xE9";
    fs::create_directory(folder);
    parent.write("caf\xE9/NORVIKA.DAT", Records(1, 3));
    ToolRun run = RunTool({"--list", "--json", "--dir", folder.string()}, parent.path());
    ASSERT_EQ(run.status, 0) << Described(run);
    // glibc's converter is strict: no stray bytes, overlong forms or surrogates.
    iconv_t converter = iconv_open("UTF-32LE", "UTF-8");
    ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
    std::string in = run.output;
    // UTF-32 takes four bytes a character and each character came from at least one, so the room
    // cannot run out before the input does.
    std::string out(in.size() * 4 + 16, '\0');
    char* from = in.data();
    char* to = out.data();
    std::size_t left = in.size(), room = out.size();
    // iconv counts left down as it reads, so after a failure in.size() - left is the offset of the
    // first bad byte.
    EXPECT_NE(iconv(converter, &from, &left, &to, &room), static_cast<std::size_t>(-1))
        << "not UTF-8 at byte " << in.size() - left << " of\n" << run.output;
    iconv_close(converter);
    EXPECT_TRUE(Holds(run.output, "caf\uFFFD/NORVIKA.DAT\"")) << run.output;
    EXPECT_TRUE(Holds(run.output, "\"count\": 3,")) << run.output;
}

// A signal in the middle of a long --remove: the temporary file goes, NORVIKA.DAT is as it was.
TEST(DirectoryCommands, ASignalDuringARemoveTakesItsTemporaryFileAway) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        TemporaryDirectory folder;
        const fs::path file = folder / "NORVIKA.DAT";
        folder.write("NORVIKA.DAT", Records(1, 3));
        // Records of zeros after the three, without taking the disk's room: a copy of seconds.
        const std::uintmax_t length = std::uintmax_t(166) * 1'000'000;
        fs::resize_file(file, length);
        DoorTool remove({"--remove", "1", "--yes"}, folder.path());
        bool writing = false;
        for (auto deadline = std::chrono::steady_clock::now() + kPatience;
             !writing && !remove.ended() && std::chrono::steady_clock::now() < deadline;) {
            // The temporary file's name is not known here, so any name besides NORVIKA.DAT counts
            // as the copy having begun. The loop also ends when the command does or when time runs
            // out, and writing is then still false.
            for (const std::string& name : folder.files()) writing = writing || name != "NORVIKA.DAT";
            if (!writing) usleep(500);
        }
        // Without this the signal might come outside the copy, and the checks below would pass
        // with nothing to take away.
        ASSERT_TRUE(writing) << "no temporary file was seen";
        remove.signal(signal);
        ToolRun run = remove.finish();
        // The shell's way of telling a death by signal: SIGTERM, 15, gives 143, SIGINT 130 and
        // SIGHUP 129.
        EXPECT_EQ(run.status, 128 + signal) << Described(run);
        EXPECT_EQ(folder.files(), std::vector<std::string>{"NORVIKA.DAT"}) << "a temporary file was left";
        EXPECT_EQ(fs::file_size(file), length);
        // Only the first three records, 498 bytes, are read back; the size stands for the zeros
        // behind them.
        std::string start(166 * 3, '\0');
        std::ifstream(file, std::ios::binary).read(start.data(), static_cast<std::streamsize>(start.size()));
        EXPECT_EQ(start, Records(1, 3));
    }
}

TEST(DirectoryCommands, DirNamesTheFolderFromWhereverTheCommandIsGiven) {
    DoorFolder folder(kThree);
    TemporaryDirectory elsewhere;
    ToolRun run = RunTool({"--remove", "--dir", folder.path().string(), "1", "--yes"}, elsewhere.path());
    EXPECT_EQ(run.status, 0) << Described(run);
    EXPECT_EQ(folder.directory(), Records(2, 3));
    // A command that worked here instead would find no NORVIKA.DAT to remove from; this folder
    // also has to stay empty.
    EXPECT_EQ(elsewhere.files(), std::vector<std::string>{});
}

TEST(DirectoryCommands, ListShowsATableWithTheNotesOnTheirOwnLineAndTheFreePlaces) {
    DoorFolder folder(kThree);
    ToolRun run = RunTool({"--list"}, folder.path());
    ASSERT_EQ(run.status, 0) << Described(run);
    // The whole text is compared, so column widths count: each column is as wide as its longest
    // value or heading, with two spaces after it. The path is expected with its links resolved,
    // hence canonical. Board 2 has no notes and so no second line.
    EXPECT_EQ(run.output, "NORVIKA.DAT in " + fs::canonical(folder.path()).string() +
                              ": 3 entries, 6 of 9 places free.\n"
                              "\n"
                              "#  NAME     PHONE         BAUD  SYSOP    TYPE     HOURS\n"
                              "1  Board 1  311-555-0100  2400  Sysop 1  WILDCAT  24 HRS\n"
                              "   Notes of board 1\n"
                              "2  Board 2  312-555-0100  2400  Sysop 2  WILDCAT  24 HRS\n"
                              "3  Board 3  313-555-0100  2400  Sysop 3  WILDCAT  24 HRS\n"
                              "   Notes of board 3\n");
}

// On a terminal narrower than the row, the widest fields are cut with a mark and every line fits;
// to a pipe the table is whole.
TEST(DirectoryCommands, ListFitsTheTerminalsWidthAndIsWholeToAPipe) {
    // The name fills all 30 bytes of its field and the notes all 70. Number, name, phone, baud,
    // sysop, type and hours take 101 columns with two spaces between them, too many for 80, so
    // something has to be cut.
    const std::string name = "Northern Lights Harbor Board X";
    const std::string sysop = "Margaret Anne Quillsworth-Ray";
    const std::string notes = "Files, doors, a lively message base and the longest notes of the coast";
    const std::string record = Padded(name, 30) + Padded("312-555-0100", 12) + Padded("2400", 4) + Padded(sysop, 30) +
                               Padded("WILDCAT", 10) + Padded("24 HRS", 10) + Padded(notes, 70);
    PtyTerminal terminal;
    terminal.directory().write("NORVIKA.DAT", record);
    terminal.start({"--list"});
    ASSERT_EQ(terminal.waitForExit(), 0) << terminal.screenText();
    std::string output = terminal.output();
    EXPECT_TRUE(Holds(output, "\u2026")) << output;
    // The name, which the list is read by, gives way last: the sysop's column is cut first.
    EXPECT_TRUE(Holds(output, "1  " + name + "  ")) << output;
    EXPECT_FALSE(Holds(output, sysop)) << output;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        // The last line may lack its newline; taking the end of the text keeps it in the check and
        // lets the loop finish.
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(start, end - start);
        // The terminal turns each newline into CR LF, and the CR takes no column.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t columns = 0;
        // Counts characters rather than bytes: UTF-8 continuation bytes are 10xxxxxx and are
        // passed over, so the three bytes of the ellipsis count once. This takes each character as
        // one column wide.
        for (unsigned char c : line) columns += (c & 0xC0) != 0x80;
        EXPECT_LE(columns, 80u) << "wider than the terminal: " << line;
        start = end + 1;
    }
    DoorFolder folder(Fixture{"a wide entry", record});
    ToolRun run = RunTool({"--list"}, folder.path());
    EXPECT_TRUE(Holds(run.output, name) && Holds(run.output, sysop) && Holds(run.output, notes)) << run.output;
    EXPECT_FALSE(Holds(run.output, "\u2026")) << run.output;
}

TEST(DirectoryCommands, ListMarksWhereCallsStopShowingEntries) {
    DoorFolder folder(kTwelve);
    ToolRun run = RunTool({"--list"}, folder.path());
    ASSERT_EQ(run.status, 0) << Described(run);
    std::size_t nine = run.output.find("\n 9  Board 9 ");
    std::size_t line = run.output.find("\n    -- calls show no entry below this line --\n");
    std::size_t ten = run.output.find("\n10  Board 10 ");
    // find gives npos, the largest value, for a text that is missing, so a lost entry 9 or a lost
    // marker already breaks the order; a lost entry 10 would not, hence the last test.
    EXPECT_TRUE(nine < line && line < ten && ten != std::string::npos) << run.output;
}

// What a caller typed reaches the sysop's terminal and a script as characters, never as controls:
// code page 437 as UTF-8 (or ASCII look-alikes), control bytes as the PC's glyphs on a terminal
// and as escapes in JSON.
TEST(DirectoryCommands, FieldsAreShownAsCharactersAndNeverAsControls) {
    struct Case {
        std::vector<std::string> arguments;
        std::string locale;
        std::string shows;
    };
    // 0x8E and 0x94 are Ä and ö in code page 437. The plain locale gets A, o and a question mark
    // for the ESC, while the JSON is the same in both locales, because it is UTF-8 whatever the
    // terminal can show; there the quote and the backslash are escaped too.
    const Case cases[] = {
        {{"--list"}, kUtf8Locale, "Ma←[2Jra Ä\"ö\\"},
        {{"--list"}, kPlainLocale, "Ma?[2Jra A\"o\\"},
        {{"--list", "--json"}, kUtf8Locale, "\"sysop\": \"Ma\\u001b[2Jra Ä\\\"ö\\\\\""},
        {{"--list", "--json"}, kPlainLocale, "\"sysop\": \"Ma\\u001b[2Jra Ä\\\"ö\\\\\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back() + " in " + c.locale);
        DoorFolder folder(Fixture{"odd bytes", Record(1, "Ma\x1b[2Jra \x8E\"\x94\\")});
        ToolOptions options;
        options.locale = c.locale;
        ToolRun run = RunTool(c.arguments, folder.path(), options);
        EXPECT_EQ(run.status, 0) << Described(run);
        EXPECT_TRUE(Holds(run.output, c.shows)) << run.output;
        EXPECT_FALSE(Holds(run.output, "\x1b")) << "a control byte reached the terminal";
    }
}

// A file of 10,000 records is trimmed to the 9 a call shows in one run of either command.
TEST(DirectoryCommands, TenThousandRecordsAreTrimmedInOneRun) {
    const std::string tenThousand = Records(1, 10000);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--remove", "10-10000", "--yes"}, {"--check", "--repair", "--keep", "9", "--yes"}}) {
        SCOPED_TRACE(arguments[0]);
        DoorFolder folder(Fixture{"10,000 records", tenThousand});
        ToolRun run = RunTool(arguments, folder.path());
        EXPECT_EQ(run.status, 0) << Described(run);
        EXPECT_TRUE(Holds(run.output, arguments[0] == "--remove" ? "Removed 9991 entries (10-10000: Board 10, Board 11, Board 12 and 9988 more): 9 entries left"
                                                               : "Cut 9991 records after record 9"))
            << Described(run);
        EXPECT_EQ(folder.directory(), Records(1, 9));
        EXPECT_EQ(folder.files(), std::vector<std::string>{"NORVIKA.DAT"});
    }
}

// A folder the user may not write is named as the folder, not as the file.
TEST(DirectoryCommands, RemoveInAFolderTheUserMayNotWriteNamesTheFolder) {
    // Only root may run the command as another user, and root itself would not be stopped by the
    // folder's mode.
    if (geteuid() != 0) GTEST_SKIP() << "another user needs a test run as root";
    DoorCopy door(65534);
    if (!door.runnable()) GTEST_SKIP() << door.why();
    DoorFolder folder(kThree);
    // Others may enter and read the folder but make nothing in it, while the file itself is
    // writable to all, so the folder is the only thing left to refuse the removal.
    chmod(folder.path().c_str(), 0755);
    chmod(folder.file().c_str(), 0666);
    ToolOptions options;
    options.user = 65534;
    options.program = door.path();
    ToolRun run = RunTool({"--remove", "1", "--yes"}, folder.path(), options);
    EXPECT_EQ(run.status, 1) << Described(run);
    EXPECT_TRUE(Holds(run.errors, "cannot write in " + fs::canonical(folder.path()).string() +
                                      ": Permission denied; nothing removed"))
        << Described(run);
    EXPECT_EQ(folder.directory(), kThree.bytes);
}

// A write that fails half-way, as on a full disk: the old directory stays and nothing is left beside.
TEST(DirectoryCommands, RemoveThatCannotWriteTheNewFileKeepsTheOldOne) {
    DoorFolder folder(kFull);
    ToolOptions options;
    // Eight records of 166 bytes stay, and the limit falls four bytes into the seventh (6 x 166 =
    // 996), so some of the new file can already be written when it fails.
    options.largestFile = 1000;  // the new file needs 1328 bytes
    ToolRun run = RunTool({"--remove", "1", "--yes"}, folder.path(), options);
    EXPECT_EQ(run.status, 1) << Described(run);
    EXPECT_TRUE(Holds(run.errors, "File too large; nothing removed")) << Described(run);
    EXPECT_EQ(folder.directory(), kFull.bytes);
    EXPECT_EQ(folder.files(), std::vector<std::string>{"NORVIKA.DAT"});
}

// An exclusive lock taken through an open of its own, as another program (a backup) takes it.
class ForeignLock {
public:
    // flock ties the lock to this open of the file, so it stands against the opens of other
    // programs and even against another open in this one. O_CLOEXEC keeps the descriptor from the
    // programs the test starts.
    explicit ForeignLock(const fs::path& path) : descriptor_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        // LOCK_NB makes a lock already taken show as held() false instead of stopping the test
        // here.
        held_ = descriptor_ >= 0 && flock(descriptor_, LOCK_EX | LOCK_NB) == 0;
    }
    ~ForeignLock() {
        // Closing the only descriptor of this open also gives up a lock still held.
        if (descriptor_ >= 0) close(descriptor_);
    }
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;
    // Tells whether the lock was got at the start; letGo does not change it.
    bool held() const { return held_; }
    void letGo() { flock(descriptor_, LOCK_UN); }

private:
    int descriptor_;
    bool held_ = false;
};

TEST(DirectoryCommands, RemoveWaitsWhileAnotherProgramHoldsTheLockThenRemoves) {
    DoorFolder folder(kThree);
    ForeignLock backup(folder.file());
    ASSERT_TRUE(backup.held());
    DoorTool remove({"--remove", "2", "--yes"}, folder.path());
    // Waits until the command itself says that it is waiting; only then is it known to have met
    // the lock.
    for (auto deadline = std::chrono::steady_clock::now() + kPatience;
         !Holds(remove.errorsSoFar(), "waiting") && std::chrono::steady_clock::now() < deadline;)
        usleep(10000);
    EXPECT_TRUE(Holds(remove.errorsSoFar(), "NORVIKA.DAT is locked by another program; waiting up to 30 seconds"))
        << remove.errorsSoFar();
    // Another fifth of a second shows that it goes on waiting and does not give up or remove after
    // the message.
    usleep(200000);
    EXPECT_FALSE(remove.ended()) << "it did not wait for the lock";
    EXPECT_EQ(folder.directory(), kThree.bytes);
    backup.letGo();
    ToolRun run = remove.finish();
    EXPECT_EQ(run.status, 0) << Described(run);
    EXPECT_EQ(folder.directory(), Records(1, 3, 2));
}

// On a terminal the sysop is asked first, with the number and the names of what goes, and only a
// yes takes it out: a removal of one entry or of several, and the cuts of --check --repair.
TEST(DirectoryCommands, WhatTakesEntriesOutAsksOnATerminalAndOnlyAYesGoesOn) {
    struct Case {
        Fixture fixture;
        std::vector<std::string> arguments;
        std::string question;
        std::string answer;
        int status;
        std::optional<std::string> leaves;  // nothing: as it was
        std::string says = "";
        std::string addedMeanwhile = "";  // a record a call adds while the question waits
    };
    const std::string removeTwo = "Remove entry 2, Board 2 (312-555-0100)? [y/N]";
    const std::string removeSeveral = "Remove 3 entries (2, 4-5: Board 2, Board 4 and Board 5)? [y/N]";
    const std::string cutTen = "Cut 10 records after record 2 (Board 3, Board 4, Board 5 and 7 more)? [y/N]";
    // y and yes go on; n and a bare Enter do not, as the capital N of [y/N] promises, and they end
    // in 1 with the file as it was. --keep 2 of 12 cuts 10, of which three are named and 7
    // counted. In the last row record 13 arrives while the question stands, so the expected 13
    // records are the fixture's 12 and the newcomer, with nothing cut.
    const Case cases[] = {
        {kThree, {"--remove", "2"}, removeTwo, "y\r", 0, Records(1, 3, 2)},
        {kThree, {"--remove", "2"}, removeTwo, "yes\r", 0, Records(1, 3, 2)},
        {kThree, {"--remove", "2"}, removeTwo, "n\r", 1, {}, "nothing removed"},
        {kThree, {"--remove", "2"}, removeTwo, "\r", 1, {}, "nothing removed"},
        {kTwelve, {"--remove", "2", "4-5"}, removeSeveral, "y\r", 0, Records(1, 1) + Records(3, 3) + Records(6, 12),
         "Removed 3 entries (2, 4-5: Board 2, Board 4 and Board 5): 9 entries left, no place free."},
        {kTwelve, {"--remove", "2", "4-5"}, removeSeveral, "n\r", 1, {}, "nothing removed"},
        {kTwelve, {"--check", "--repair", "--keep", "2"}, cutTen, "y\r", 0, Records(1, 2),
         "Cut 10 records after record 2; records 1 to 2 are kept."},
        {kTwelve, {"--check", "--repair", "--keep", "2"}, cutTen, "\r", 1, {}, "nothing cut"},
        {kTorn, {"--check", "--repair"}, "Cut a torn last record of 100 bytes? [y/N]", "y\r", 0, Records(1, 3)},
        {kTorn, {"--check", "--repair"}, "Cut a torn last record of 100 bytes? [y/N]", "n\r", 1, {}, "nothing cut"},
        // A yes is to what was shown: a board added while the question waited is not cut with the rest.
        {kTwelve, {"--check", "--repair", "--keep", "2"}, cutTen, "y\r", 1, Records(1, 13),
         "NORVIKA.DAT changed after it was read (a call's add, another sysop?); nothing cut", Record(13)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back() + " answered " + c.answer);
        PtyTerminal terminal;
        terminal.directory().write("NORVIKA.DAT", *c.fixture.bytes);
        terminal.start(c.arguments);
        // The answer may go only once the question is on the screen; by then the command has read
        // the file, which the row with an added record depends on.
        ASSERT_TRUE(terminal.waitForText(c.question)) << terminal.screenText();
        // Writes the fixture anew with the record at its end, between the command's reading and
        // the sysop's yes.
        if (!c.addedMeanwhile.empty())
            terminal.directory().write("NORVIKA.DAT", *c.fixture.bytes + c.addedMeanwhile);
        terminal.send(c.answer);
        EXPECT_EQ(terminal.waitForExit(), c.status) << terminal.screenText();
        EXPECT_EQ(terminal.directory().read("NORVIKA.DAT"), c.leaves ? *c.leaves : *c.fixture.bytes);
        if (!c.says.empty()) {
            EXPECT_TRUE(Holds(terminal.output(), c.says)) << terminal.output();
        }
    }
}

// Every command that meets more records than the capacity gives the same two ways out, in one
// line: a larger capacity, or a cut.
TEST(DirectoryCommands, EveryCommandOverTheCapacityGivesTheSameTwoWaysOut) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        int records;  // as the command leaves them
    };
    // --check, with or without --repair, and --add end in 1, yet have to give the line as well.
    // --remove 12 leaves 11 records, so its line speaks of 11; the other commands leave 12.
    const Case cases[] = {
        {{"--list"}, 0, 12},
        {{"--check"}, 1, 12},
        {{"--check", "--repair"}, 1, 12},
        {{"--export"}, 0, 12},
        {{"--edit", "10", "hours=9-5"}, 0, 12},
        {{"--add", "name=Harbor Lights"}, 1, 12},
        {{"--remove", "12", "--yes"}, 0, 11},
        {{"--import", "list.json"}, 0, 12},
        {{"--import", "list.json", "--dry-run"}, 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments.back());
        DoorFolder folder(kTwelve);
        folder.folder().write("list.json", R"({"entries": [{"name": "Harbor Lights", "phone": "212-555-0147"}]})");
        ToolRun run = RunTool(c.arguments, folder.path());
        EXPECT_EQ(run.status, c.status) << Described(run);
        // The final newline is cut off, so a command may go on after the sentence on the same
        // line.
        EXPECT_TRUE(Holds(run.output + run.errors, WaysOut(c.records).substr(0, WaysOut(c.records).size() - 1)))
            << Described(run);
        // --remove with a placeholder would be a third way out, and no command may offer it.
        EXPECT_FALSE(Holds(run.output + run.errors, "--remove N")) << Described(run);
    }
}

// The bulletins a call's Q writes, in a folder with the fixture (made writable, as a call needs it).
struct CallBulletins {
    std::string plain;
    std::string ansi;
};

// Plays a whole call on a terminal: past the title with Enter, then q at the menu, each key sent
// after the wait for its prompt. The files are read after the wait for the call's end. The checks
// are EXPECT because ASSERT cannot leave a function that returns a value.
CallBulletins BulletinsOfACallsQuit(const Fixture& fixture) {
    PtyTerminal call;
    if (fixture.bytes) call.directory().write("NORVIKA.DAT", *fixture.bytes);
    call.start({"LOCAL"});
    EXPECT_TRUE(call.waitForText("Press [ENTER] to continue")) << call.screenText();
    call.send("\r");
    EXPECT_TRUE(call.waitForText("Enter Choice >>>")) << call.screenText();
    call.send("q\r");
    EXPECT_EQ(call.waitForExit(), 0) << call.screenText();
    return {call.directory().read("NORVIKA.BBS"), call.directory().read("NORVIKA.SCR")};
}

class ExportNow : public testing::TestWithParam<Fixture> {};

// The call and the command work in folders of their own from the same bytes, and their bulletins
// are then compared whole. The call is the model: nothing here says what a bulletin should hold.
TEST_P(ExportNow, WritesByteForByteWhatACallsQuitWrites) {
    const Fixture& fixture = GetParam();
    CallBulletins call = BulletinsOfACallsQuit(Fixture{fixture.name, fixture.bytes});
    DoorFolder folder(fixture);
    // Over 4000 bytes of old text: if the new bulletin were written over its start only, the old
    // tail would show in the comparison.
    folder.folder().write("NORVIKA.BBS", "an old, longer bulletin" + std::string(4000, '.'));
    ToolRun run = RunTool({"--export"}, folder.path());
    ASSERT_EQ(run.status, 0) << Described(run);
    EXPECT_TRUE(Holds(run.output, "Wrote " + (fs::canonical(folder.path()) / "NORVIKA.BBS").string() + " and "))
        << run.output;
    EXPECT_EQ(folder.folder().read("NORVIKA.BBS"), call.plain);
    EXPECT_EQ(folder.folder().read("NORVIKA.SCR"), call.ansi);
    // Two empty bulletins would be equal too; this rules them out.
    EXPECT_GT(call.plain.size(), 40u);
    EXPECT_EQ(folder.directory(), fixture.bytes) << "exporting changed the directory";
}

INSTANTIATE_TEST_SUITE_P(DirectoryCommands, ExportNow,
                         testing::Values(kNoFile, kEmpty, kThree, kFull, kTorn, kTwelve, kReadOnly));

// The configuration file's lines 6 and 7, relative to the door's folder as in a call; the bulletins
// are never written over the files the call reads, nor over a read-only bulletin.
TEST(DirectoryCommands, ExportWritesTheConfiguredPathsAndRefusesFilesInUse) {
    // A mark and no path: the real one lies in a temporary folder not yet made, and is put in its
    // place inside the loop.
    const std::string kConfiguration = "the configuration file's own path";
    struct Case {
        const char* name;
        std::string plain;
        int status;
        std::string says;
    };
    // In every refused row the plain bulletin is the cause; the ANSI path stays text/list.ans
    // throughout. /dev/full refuses every write as a full disk does.
    const Case cases[] = {
        {"configured paths", "text/list.txt", 0, "text/list.txt and "},
        {"the directory file", "NORVIKA.DAT", 1, "NORVIKA.DAT is the directory file"},
        {"the drop file", "DOOR.SYS", 1, "DOOR.SYS is the drop file"},
        {"the configuration file", kConfiguration, 1, "node1.cfg is the configuration file"},
        {"a read-only bulletin", "text/read-only.txt", 1, "text/read-only.txt is read-only"},
        {"a full disk", "/dev/full", 1, "/dev/full: No space left on device; no bulletin written"},
        {"an empty path", "", 1, "\"\" is not a file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DoorFolder folder(kThree);
        fs::create_directory(folder.path() / "text");
        folder.folder().write("DOOR.SYS", "COM1:\r\n");
        folder.folder().write("text/read-only.txt", "kept");
        fs::permissions(folder.path() / "text/read-only.txt", fs::perms::owner_read);
        folder.folder().write("text/list.ans", "old");
        // The command is given where the configuration lives, and --dir names the door's folder.
        TemporaryDirectory home;
        fs::create_directory(home / "config");
        std::string plain = c.plain == kConfiguration ? (home / "config/node1.cfg").string() : c.plain;
        std::string configuration = "Home\r\n\r\n\r\nDOOR.SYS\r\nGAP\r\n" + plain + "\r\ntext/list.ans\r\nNONE\r\n";
        home.write("config/node1.cfg", configuration);
        // The configuration is found from the folder the command is given in, its bulletins from
        // --dir; as the two folders differ, a mix-up of them would show.
        ToolRun run = RunTool({"--export", "config/node1.cfg", "--dir", folder.path().string()}, home.path());
        EXPECT_EQ(run.status, c.status) << Described(run);
        EXPECT_TRUE(Holds(c.status == 0 ? run.output : run.errors, c.says)) << Described(run);
        if (c.status == 0) {
            EXPECT_EQ(folder.folder().read("text/list.txt").substr(0, 3), " \r\n");
            EXPECT_EQ(folder.folder().read("text/list.ans").substr(0, 4), "\x1b[2J");
        } else {
            // Nothing is wrong with the ANSI path, but its file has to stay old when the plain one
            // is refused: both are written or neither.
            EXPECT_EQ(folder.folder().read("text/list.ans"), "old") << "a bulletin was replaced";
            EXPECT_FALSE(folder.folder().exists("text/list.txt"));
        }
        EXPECT_EQ(folder.folder().read("text/read-only.txt"), "kept");
        EXPECT_EQ(folder.directory(), kThree.bytes);
        EXPECT_EQ(folder.folder().read("DOOR.SYS"), "COM1:\r\n");
        EXPECT_EQ(home.read("config/node1.cfg"), configuration);
    }
}

// Every name under `folder` with what it is: its type, mode and owner, and its bytes or where it links.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> found;
    // The iterator lists a link to a folder but does not go into it, so the target's files are
    // recorded only where they really lie.
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        struct stat info {};
        // lstat and not stat: a link has to be recorded as itself, or one replaced by a file of
        // the same bytes would go unseen.
        lstat(item.path().c_str(), &info);
        // st_mode holds the type and the permission bits together. Devices and folders have no
        // bytes added, and times are left out, so a mere reading changes nothing in the map.
        std::string what = std::to_string(info.st_mode) + " " + std::to_string(info.st_uid) + " ";
        if (S_ISLNK(info.st_mode)) what += "-> " + fs::read_symlink(item.path()).string();
        else if (S_ISREG(info.st_mode)) what += ReadWholeFile(item.path());
        found[item.path().string()] = what;
    }
    return found;
}

// The plain bulletin's path through symbolic links that another user could have laid: refused
// before a byte is written, every file as it was; the sysop's own links, hard links and a character
// device work as before.
TEST(DirectoryCommands, ExportNeverWritesThroughALinkAnotherUserCouldHaveLaid) {
    if (geteuid() != 0) GTEST_SKIP() << "another user's link needs a test run as root";
    constexpr uid_t kNobody = 65534;
    struct Case {
        const char* name;
        std::function<bool(const fs::path& door)> lay;  // lays door/shared/plain.txt or own/plain.txt; false: cannot here
        const char* plain;
        int status;
        std::string says;
    };
    // lchown gives away the link itself; chown would follow it and give away the target. The
    // target is stored as written, so "list.txt" is looked up from the link's own folder.
    auto link = [](const std::string& target, const fs::path& at, uid_t owner) {
        fs::create_symlink(target, at);
        if (lchown(at.c_str(), owner, owner) != 0) ADD_FAILURE() << "lchown " << at;
    };
    // A block device node cannot be made everywhere, even by root; false then passes through lay
    // and leaves the case out.
    auto disk = [](const fs::path& at) { return mknod(at.c_str(), S_IFBLK | 0600, makedev(7, 250)) == 0; };
    // The rows add up to one rule: a link is followed only when it is root's own and lies in a
    // folder no other user may write. Otherwise even /dev/null as its target does not help. The
    // rule holds for each link on the way: own/next is followed to shared, and shared/site is what
    // is refused. A block device is refused without any link, and a hard link is no link in this
    // sense.
    const Case cases[] = {
        {"another user's link to a root-only file",
         [&](const fs::path& door) { link((door / "private/secret").string(), door / "shared/plain.txt", kNobody); return true; },
         "shared/plain.txt", 1, "shared/plain.txt is a symbolic link of another user (uid 65534)"},
        {"another user's link to a block device",
         [&](const fs::path& door) {
             if (!disk(door / "private/disk")) return false;
             link((door / "private/disk").string(), door / "shared/plain.txt", kNobody);
             return true;
         },
         "shared/plain.txt", 1, "is a symbolic link of another user"},
        {"another user's link to /dev/null",
         [&](const fs::path& door) { link("/dev/null", door / "shared/plain.txt", kNobody); return true; }, "shared/plain.txt", 1,
         "is a symbolic link of another user"},
        {"root's own link in a folder others may write",
         [&](const fs::path& door) { link((door / "private/secret").string(), door / "shared/plain.txt", 0); return true; },
         "shared/plain.txt", 1, "a folder other users may write; it is not followed"},
        {"a block device",
         [&](const fs::path& door) {
             return disk(door / "own/plain.txt");
         },
         "own/plain.txt", 1, "own/plain.txt is a block device"},
        {"the sysop's own link in the sysop's own folder",
         [&](const fs::path& door) { link("list.txt", door / "own/plain.txt", 0); return true; }, "own/plain.txt", 0, "Wrote"},
        {"the sysop's own link to /dev/null", [&](const fs::path& door) { link("/dev/null", door / "own/plain.txt", 0); return true; },
         "own/plain.txt", 0, "Wrote"},
        // Links in the folders on the way are held to the same rule as the bulletin's own.
        {"another user's link to a root-only folder, on the way",
         [&](const fs::path& door) { link((door / "private").string(), door / "shared/site", kNobody); return true; },
         "shared/site/secret", 1, "shared/site is a symbolic link of another user (uid 65534); it is not followed"},
        {"root's own link to a folder, in a folder others may write, on the way",
         [&](const fs::path& door) { link("../private", door / "shared/site", 0); return true; }, "shared/site/secret", 1,
         "shared/site is a symbolic link in "},
        {"the sysop's own link on the way to another user's link",
         [&](const fs::path& door) {
             link((door / "private").string(), door / "shared/site", kNobody);
             link((door / "shared").string(), door / "own/next", 0);
             return true;
         },
         "own/next/site/secret", 1, "shared/site is a symbolic link of another user (uid 65534)"},
        {"the sysop's own link to a folder, in the sysop's own folder, on the way",
         [&](const fs::path& door) {
             fs::create_directory(door / "own/real");
             link("real", door / "own/site", 0);
             return true;
         },
         "own/site/plain.txt", 0, "Wrote"},
        {"a hard link of a root-only file in a folder others may write",
         [&](const fs::path& door) { fs::create_hard_link(door / "private/secret", door / "shared/plain.txt"); return true; },
         "shared/plain.txt", 0, "Wrote"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets the same tree: private for root alone, shared open to all, own for the
        // sysop's files.
        TemporaryDirectory door;
        door.write("NORVIKA.DAT", Records(1, 3));
        door.write("DOOR.SYS", "COM1:\r\n");
        door.write("node.cfg", std::string("Home\r\n\r\n\r\nDOOR.SYS\r\nGAP\r\n") + c.plain + "\r\nown/list.ans\r\nNONE\r\n");
        fs::create_directory(door / "private");
        chmod((door / "private").c_str(), 0700);
        door.write("private/secret", "root's alone");
        chmod((door / "private/secret").c_str(), 0600);
        fs::create_directory(door / "shared");
        // Anyone may make files here, as in /tmp, and the sticky bit keeps users from removing
        // each other's.
        chmod((door / "shared").c_str(), 01777);
        fs::create_directory(door / "own");
        chmod((door / "own").c_str(), 0755);
        door.write("own/list.txt", "the old list");
        door.write("own/list.ans", "the old ANSI list");
        // Goes on with the next case; GTEST_SKIP would end the whole test.
        if (!c.lay(door.path())) {
            std::printf("(no block device can be made here: \"%s\" left out)\n", c.name);
            continue;
        }
        // Taken after the link is laid, so that the link belongs to the state that must not
        // change.
        std::map<std::string, std::string> before = Snapshot(door.path());
        ToolRun run = RunTool({"--export", "node.cfg"}, door.path());
        EXPECT_EQ(run.status, c.status) << Described(run);
        EXPECT_TRUE(Holds(c.status == 0 ? run.output : run.errors, c.says)) << Described(run);
        // Checked after successes too. In the hard link case shared/plain.txt shares its bytes
        // with this file, so they stay only if the bulletin came as a new file under that name and
        // was not written into the old one.
        EXPECT_EQ(door.read("private/secret"), "root's alone");
        if (c.status != 0) {
            // The whole tree is compared, links, owners and modes included, so neither a changed
            // ANSI bulletin nor a leftover temporary file can slip by.
            EXPECT_EQ(Snapshot(door.path()), before) << "a file changed";
        } else {
            EXPECT_EQ(door.read("own/list.ans").substr(0, 4), "\x1b[2J");
        }
    }
    // The web page of --export --html, through another user's link to a folder of root's alone.
    TemporaryDirectory door;
    door.write("NORVIKA.DAT", Records(1, 3));
    fs::create_directory(door / "private");
    chmod((door / "private").c_str(), 0700);
    door.write("private/page.html", "root's own page");
    chmod((door / "private/page.html").c_str(), 0600);
    fs::create_directory(door / "pub");
    chmod((door / "pub").c_str(), 01777);
    // The link is on the way to the page, not at its end, so page.html itself is an ordinary file
    // and only the folder step can be refused.
    link((door / "private").string(), door / "pub/site", kNobody);
    std::map<std::string, std::string> before = Snapshot(door.path());
    ToolRun page = RunTool({"--export", "--html", "pub/site/page.html"}, door.path());
    EXPECT_EQ(page.status, 1) << Described(page);
    EXPECT_TRUE(Holds(page.errors, "pub/site is a symbolic link of another user (uid 65534); it is not followed"))
        << Described(page);
    EXPECT_EQ(door.read("private/page.html"), "root's own page");
    EXPECT_EQ(Snapshot(door.path()), before) << "a file changed";
}

// The sysop's own link to a bulletin keeps pointing at the bulletin it replaced.
TEST(DirectoryCommands, ExportKeepsTheSysopsOwnLinkToABulletin) {
    TemporaryDirectory door;
    door.write("NORVIKA.DAT", Records(1, 3));
    door.write("DOOR.SYS", "COM1:\r\n");
    door.write("node.cfg", "Home\r\n\r\n\r\nDOOR.SYS\r\nGAP\r\nplain.txt\r\nlist.ans\r\nNONE\r\n");
    door.write("list.txt", "the old list");
    // A relative target, found from the door's folder; the configuration names the link and not
    // list.txt.
    fs::create_symlink("list.txt", door / "plain.txt");
    ToolRun run = RunTool({"--export", "node.cfg"}, door.path());
    ASSERT_EQ(run.status, 0) << Described(run);
    EXPECT_TRUE(fs::is_symlink(door / "plain.txt"));
    // The new bulletin is looked for under the target's name: replacing the link itself would
    // leave the old list here.
    EXPECT_EQ(door.read("list.txt").substr(0, 3), " \r\n");
}

}  // namespace
}  // namespace e2e
