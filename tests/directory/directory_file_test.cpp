// NORVIKA.DAT: the record layout, the capacity, damaged lengths and several nodes at once.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include <gtest/gtest.h>

#include "core/run_time_error.h"
#include "directory/directory_file.h"
#include "directory_fixtures.h"

namespace {

using directory::DirectoryEntry;
using directory::Field;
using directory_testing::Board;
using directory_testing::NumberedBoard;
using directory_testing::RecordOf;
using directory_testing::RecordsOf;
using testing_support::CurrentTemporaryDirectory;

// Goes through the door's SetField, while RecordOf builds the same record by hand. Comparing the
// two checks the layout against a second source.
DirectoryEntry EntryOf(const Board& b) {
    DirectoryEntry entry;
    directory::SetField(entry, Field::bbsName, b.name);
    directory::SetField(entry, Field::phoneNumber, b.phone);
    directory::SetField(entry, Field::maxBaud, b.baud);
    directory::SetField(entry, Field::sysopName, b.sysop);
    directory::SetField(entry, Field::bbsType, b.type);
    directory::SetField(entry, Field::hours, b.hours);
    directory::SetField(entry, Field::notes, b.notes);
    return entry;
}

std::string BytesOf(const DirectoryEntry& entry) { return std::string(entry.bytes.begin(), entry.bytes.end()); }

TEST(DirectoryRecord, FieldsAreCutToTheirWidthAndPaddedWithBlanks) {
    struct Case {
        Field field;
        std::string text;
        std::string stored;
    };
    // Bytes above 0x7F must come back unchanged and count as one column each: six of them leave 24
    // blanks in a field of 30.
    const std::string highBytes = "\x84\x94\x81\xE1\xFF\x80";
    const Case cases[] = {
        {Field::bbsName, std::string(45, 'N'), std::string(30, 'N')},
        {Field::bbsName, "Oak", "Oak" + std::string(27, ' ')},
        {Field::maxBaud, "14400", "1440"},
        {Field::maxBaud, "24", "24  "},
        {Field::notes, "", std::string(70, ' ')},
        {Field::sysopName, highBytes, highBytes + std::string(24, ' ')},
    };
    for (const Case& c : cases) {
        DirectoryEntry entry;
        // A known filler in all 166 bytes makes a write outside the field visible.
        entry.bytes.fill('x');
        directory::SetField(entry, c.field, c.text);
        EXPECT_EQ(entry.field(c.field), c.stored) << c.text;
        std::string bytes = BytesOf(entry);
        auto layout = directory::LayoutOf(c.field);
        // Joins what lies before and after the field. For the baud rate that is 42 bytes before
        // and 120 after, so 162 fillers must be left.
        EXPECT_EQ(bytes.substr(0, layout.offset) + bytes.substr(layout.offset + layout.width),
                  std::string(166 - layout.width, 'x'))
            << "touches only its field";
    }
}

TEST(DirectoryFile, FirstAppendCreatesTheFileWithOneExactRecord) {
    CurrentTemporaryDirectory dir;
    Board board{"The Oak Tree", "212-555-0199", "9600", "Pat", "OPUS", "22-06", "Fidonet 1:2/3"};
    {
        // The inner scope closes the file before its bytes are read back through another open.
        auto file = directory::OpenDirectory();
        // Opening has already created the file, and an empty one counts as no entries rather than
        // as an error.
        EXPECT_EQ(directory::CountEntries(file), 0);
        EXPECT_TRUE(directory::AppendEntry(file, EntryOf(board)));
    }
    std::string bytes = dir.read("NORVIKA.DAT");
    ASSERT_EQ(bytes.size(), 166u);
    EXPECT_EQ(bytes, RecordOf(board));
    EXPECT_EQ(bytes.substr(30, 12), "212-555-0199");
    // The notes start at 96, the sum of the six widths before them: 30 + 12 + 4 + 30 + 10 + 10.
    EXPECT_EQ(bytes.substr(96, 13), "Fidonet 1:2/3");
}

TEST(DirectoryFile, NinthEntryIsTheLast) {
    CurrentTemporaryDirectory dir;
    directory_testing::WriteDirectory(dir, directory_testing::NumberedBoards(8));
    auto file = directory::OpenDirectory();
    EXPECT_TRUE(directory::AppendEntry(file, EntryOf(NumberedBoard(9))));
    // Uses the same handle as the add before it, so the count has to be taken again for the
    // refusal to come.
    EXPECT_FALSE(directory::AppendEntry(file, EntryOf(NumberedBoard(10))));
    file.close();
    EXPECT_EQ(dir.read("NORVIKA.DAT"), RecordsOf(directory_testing::NumberedBoards(9)));
    // Nine records of 166 bytes, with no header or end mark.
    EXPECT_EQ(dir.read("NORVIKA.DAT").size(), 1494u);
}

TEST(DirectoryFile, LongerFileIsReadUpToTheCapacityAndNeverGrows) {
    CurrentTemporaryDirectory dir;
    directory_testing::WriteDirectory(dir, directory_testing::NumberedBoards(12));
    auto file = directory::OpenDirectory();
    // Counting tells what the file holds, and EntriesToRead limits that to the capacity. The two
    // differ only for a file that is too long.
    EXPECT_EQ(directory::CountEntries(file), 12);
    EXPECT_EQ(directory::EntriesToRead(file), 9);
    DirectoryEntry entry;
    directory::ReadEntry(file, 9, entry);
    EXPECT_EQ(BytesOf(entry), RecordOf(NumberedBoard(9)));
    EXPECT_FALSE(directory::AppendEntry(file, EntryOf(NumberedBoard(13))));
    file.close();
    // The refused add must not shorten the file either: the three records past the capacity stay.
    EXPECT_EQ(dir.read("NORVIKA.DAT").size(), 12u * 166);
}

TEST(DirectoryFile, PartialLastRecordIsNotCountedAndIsOverwrittenByTheNextAppend) {
    CurrentTemporaryDirectory dir;
    // 432 bytes hold two whole records, and the 100 left over do not make a third.
    std::string twoAndABit = RecordsOf(directory_testing::NumberedBoards(2)) + std::string(100, '\xFE');
    dir.write("NORVIKA.DAT", twoAndABit);
    auto file = directory::OpenDirectory();
    EXPECT_EQ(directory::CountEntries(file), 2);
    DirectoryEntry entry;
    directory::ReadEntry(file, 2, entry);
    EXPECT_EQ(BytesOf(entry), RecordOf(NumberedBoard(2)));
    EXPECT_THROW(directory::ReadEntry(file, 3, entry), core::RunTimeError);  // never half a record
    // The new record starts at byte 332, where the tail began, and its 166 bytes cover all 100 of
    // it. Added at the file's end instead, it would be out of step with the record size.
    EXPECT_TRUE(directory::AppendEntry(file, EntryOf(NumberedBoard(3))));
    file.close();
    EXPECT_EQ(dir.read("NORVIKA.DAT"), RecordsOf(directory_testing::NumberedBoards(3)));
}

TEST(DirectoryFile, FileShorterThanOneRecordHoldsNoEntries) {
    CurrentTemporaryDirectory dir;
    // One byte short of a record, the largest size that still counts as none.
    dir.write("NORVIKA.DAT", std::string(165, 'x'));
    auto file = directory::OpenDirectory();
    EXPECT_EQ(directory::CountEntries(file), 0);
    EXPECT_TRUE(directory::AppendEntry(file, EntryOf(NumberedBoard(1))));
    file.close();
    EXPECT_EQ(dir.read("NORVIKA.DAT"), RecordOf(NumberedBoard(1)));
}

TEST(DirectoryFile, OpenFailuresCarryTheSystemsReason) {
    CurrentTemporaryDirectory dir;
    std::filesystem::create_directory(dir.path() / "adir");
    // A plain read-only open of a FIFO waits until someone opens it for writing, so a door that
    // opened it that way would hang here instead of failing.
    ASSERT_EQ(mkfifo((dir.path() / "afifo").c_str(), 0644), 0);
    struct Case {
        std::string path;
        int number;
    };
    for (const Case& c : {Case{"missing/NORVIKA.DAT", core::kFileNotFound},
                          Case{"adir", core::kPathFileAccessError}, Case{"afifo", core::kPathFileAccessError}}) {
        try {
            directory::OpenDirectory(c.path);
            // Reached when no error was thrown; without it a path that opens would pass unnoticed.
            ADD_FAILURE() << c.path << " opened";
        } catch (const core::RunTimeError& error) {
            EXPECT_EQ(error.number, c.number) << c.path;
        }
    }
}

TEST(DirectoryFile, HandleClosesWhenItGoesOutOfScope) {
    CurrentTemporaryDirectory dir;
    {
        auto file = directory::OpenDirectory();
        EXPECT_TRUE(directory_testing::DirectoryFileIsOpen(dir));
        auto moved = std::move(file);
        // The moved-from handle must give up the descriptor, or both objects would close it. A
        // second close could hit a file opened since under the same number.
        EXPECT_FALSE(file.isOpen());
        // Moving hands the open file over without closing it.
        EXPECT_TRUE(directory_testing::DirectoryFileIsOpen(dir));
    }
    EXPECT_FALSE(directory_testing::DirectoryFileIsOpen(dir));
}

// Several nodes add boards at the same moment while another lists: exactly nine records get
// written, each whole and each by one node, and the reader never sees a broken record.
TEST(DirectoryFile, NodesAddingAtOnceFillExactlyNineWholeRecords) {
    CurrentTemporaryDirectory dir;
    constexpr int kWriters = 8;
    constexpr int kTriesEach = 4;
    // Holds the 32 records the writers may add. Node times ten plus the try gives numbers that do
    // not meet, so a record also tells who wrote it.
    std::set<std::string> known;
    for (int node = 0; node < kWriters; ++node)
        for (int t = 0; t < kTriesEach; ++t) known.insert(RecordOf(NumberedBoard(node * 10 + t)));

    // The pipe is a starting gate. The children block reading it, nothing is written, and the read
    // returns 0 once the last write end is closed. That is why each child closes its own copy
    // first: one left open would hold everybody back.
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> writers;
    for (int node = 0; node < kWriters; ++node) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(start[1]);
            char go;
            // End of file, a result of 0, is the signal to go. A failed read exits with 100, which
            // cannot be mistaken for a count of at most four.
            if (::read(start[0], &go, 1) < 0) ::_exit(100);
            int written = 0;
            for (int t = 0; t < kTriesEach; ++t) {
                // Opened anew for each try, so the writers also race through opening and closing
                // the file.
                auto file = directory::OpenDirectory();
                // The sum becomes the exit status, which is how the parent learns how many adds
                // were accepted.
                written += directory::AppendEntry(file, EntryOf(NumberedBoard(node * 10 + t))) ? 1 : 0;
            }
            ::_exit(written);
        }
        writers.push_back(pid);
    }
    pid_t reader = ::fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        ::close(start[1]);
        char go;
        if (::read(start[0], &go, 1) < 0) ::_exit(100);
        for (int pass = 0; pass < 200; ++pass) {
            auto file = directory::OpenDirectory();
            // The number is taken before the reads while others may still add. Records are not
            // removed, so those counted stay readable.
            int n = directory::EntriesToRead(file);
            for (int k = 1; k <= n; ++k) {
                DirectoryEntry entry;
                directory::ReadEntry(file, k, entry);
                // A record that is half written or mixed from two nodes is not among the 32 known
                // ones.
                if (!known.count(BytesOf(entry))) ::_exit(1);
            }
        }
        ::_exit(0);
    }
    ::close(start[0]);
    ::close(start[1]);  // everybody starts at once

    int totalWritten = 0;
    for (pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 100);
        totalWritten += WEXITSTATUS(status);
    }
    int readerStatus = 0;
    ASSERT_EQ(::waitpid(reader, &readerStatus, 0), reader);
    EXPECT_TRUE(WIFEXITED(readerStatus) && WEXITSTATUS(readerStatus) == 0) << "the reader saw a broken record";

    // 32 tries for nine places: a higher sum would mean an add was reported that did not last or
    // went past the capacity.
    EXPECT_EQ(totalWritten, 9);
    auto records = directory_testing::RecordsIn(dir);
    ASSERT_EQ(records.size(), 9u);
    std::set<std::string> distinct;
    for (const auto& record : records) {
        EXPECT_TRUE(known.count(record)) << "a record nobody wrote";
        distinct.insert(record);
    }
    // Each node tries a board once, so equal records here would mean one write landed in two
    // places.
    EXPECT_EQ(distinct.size(), 9u) << "two nodes wrote the same record";
}

}  // namespace
