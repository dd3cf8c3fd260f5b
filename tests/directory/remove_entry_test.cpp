// Removing an entry while nodes are at work: the file is replaced whole under the exclusive lock,
// an add that waited for the lock goes into the new file, and a lock held elsewhere is waited for
// within the door's 30 seconds.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include <gtest/gtest.h>

#include "core/run_time_error.h"
#include "directory/directory_file.h"
#include "directory/remove_entry.h"
#include "directory_fixtures.h"

namespace {

using directory_testing::ForeignLock;

using directory::DirectoryEntry;
using directory::RemovalOutcome;
using directory_testing::Board;
using directory_testing::NumberedBoard;
using directory_testing::RecordOf;
using directory_testing::RecordsOf;
using testing_support::CurrentTemporaryDirectory;

DirectoryEntry EntryOf(const Board& board) {
    DirectoryEntry entry;
    std::string record = RecordOf(board);
    std::copy(record.begin(), record.end(), entry.bytes.begin());
    return entry;
}

// A board that the fixture put there before any node started.
Board OldBoard(int k) {
    Board board = NumberedBoard(k);
    board.name = "Old " + std::to_string(k);
    return board;
}

// The wait's clock, moved by the test: each turn of the wait moves it on by `secondsPerTurn`.
struct MovedClock {
    double seconds = 0;
    int turns = 0;
};

directory::LockWait WaitOn(MovedClock& clock, double secondsPerTurn, const std::function<void()>& onTurn = [] {}) {
    return directory::LockWait{[&clock, secondsPerTurn, onTurn] {
                                   ++clock.turns;
                                   clock.seconds += secondsPerTurn;
                                   onTurn();
                               },
                               [&clock] { return clock.seconds; }};
}

TEST(RemoveEntry, WaitsForALockHeldElsewhereWithinThirtySecondsAndGivesUpAfter) {
    struct Case {
        const char* name;
        double secondsPerTurn;
        bool letGoOnTheSecondTurn;
        bool removed;
    };
    const Case cases[] = {
        {"let go after a second", 1, true, true},
        {"let go with 30 seconds gone", 15, true, true},
        {"held past 30 seconds", 11, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentTemporaryDirectory dir;
        directory_testing::WriteDirectory(dir, directory_testing::NumberedBoards(3));
        ForeignLock backup("NORVIKA.DAT");
        ASSERT_TRUE(backup.held());
        MovedClock clock;
        auto wait = WaitOn(clock, c.secondsPerTurn, [&] {
            if (c.letGoOnTheSecondTurn && clock.turns == 2) backup.letGo();
        });
        if (c.removed) {
            directory::Removal removal = directory::RemoveEntry("NORVIKA.DAT", 2, wait);
            EXPECT_EQ(removal.outcome, RemovalOutcome::Removed);
            EXPECT_EQ(dir.read("NORVIKA.DAT"), RecordsOf({NumberedBoard(1), NumberedBoard(3)}));
        } else {
            try {
                directory::RemoveEntry("NORVIKA.DAT", 2, wait);
                ADD_FAILURE() << "removed through the lock";
            } catch (const core::RunTimeError& error) {
                EXPECT_EQ(error.number, core::kPermissionDenied);
                EXPECT_STREQ(error.what(), "NORVIKA.DAT stayed locked by another program for 30 seconds");
            }
            EXPECT_EQ(clock.turns, 3) << "30 seconds are waited, not more";
            EXPECT_EQ(dir.read("NORVIKA.DAT"), RecordsOf(directory_testing::NumberedBoards(3)));
        }
    }
}

TEST(RemoveEntry, RemovesOnlyTheEntryTheSysopWasShown) {
    CurrentTemporaryDirectory dir;
    directory_testing::WriteDirectory(dir, directory_testing::NumberedBoards(3));
    DirectoryEntry shown = EntryOf(NumberedBoard(7));  // what was there when the sysop looked
    directory::Removal removal = directory::RemoveEntry("NORVIKA.DAT", 2, directory::PlainLockWait(), &shown);
    EXPECT_EQ(removal.outcome, RemovalOutcome::EntryChanged);
    EXPECT_EQ(dir.read("NORVIKA.DAT"), RecordsOf(directory_testing::NumberedBoards(3)));
    shown = EntryOf(NumberedBoard(2));
    removal = directory::RemoveEntry("NORVIKA.DAT", 2, directory::PlainLockWait(), &shown);
    EXPECT_EQ(removal.outcome, RemovalOutcome::Removed);
    EXPECT_EQ(std::string(removal.removed.bytes.begin(), removal.removed.bytes.end()), RecordOf(NumberedBoard(2)));
}

// Eight nodes keep adding boards while the sysop removes the six old entries one by one from the
// top: the file holds whole records only, no add that was reported written is lost, and no record
// is there twice. An add that waited for the lock while the file was replaced must write into the
// new file.
TEST(RemoveEntry, RacingEightNodesThatAddLosesNoAddAndLeavesWholeRecords) {
    constexpr int kNodes = 8;
    constexpr int kMostAddsEach = 1000;
    constexpr int kOld = 6;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        CurrentTemporaryDirectory dir;
        std::vector<Board> old;
        for (int k = 1; k <= kOld; ++k) old.push_back(OldBoard(k));
        directory_testing::WriteDirectory(dir, old);

        int start[2], results[2], done[2];
        ASSERT_EQ(::pipe(start), 0);
        ASSERT_EQ(::pipe(results), 0);
        ASSERT_EQ(::pipe2(done, O_NONBLOCK), 0);
        std::vector<pid_t> children;
        for (int node = 0; node < kNodes; ++node) {
            pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ::close(start[1]);
                ::close(done[1]);
                char go;
                if (::read(start[0], &go, 1) < 0) ::_exit(100);
                // Until the sysop is done, which closes the pipe.
                for (int t = 0; t < kMostAddsEach && ::read(done[0], &go, 1) < 0 && errno == EAGAIN; ++t) {
                    int k = 100 + node * 10 + t;
                    auto file = directory::OpenDirectory();
                    // The number of each add that was written goes to the test.
                    if (directory::AppendEntry(file, EntryOf(NumberedBoard(k))) &&
                        ::write(results[1], &k, sizeof k) != sizeof k)
                        ::_exit(101);
                }
                ::_exit(0);
            }
            children.push_back(pid);
        }
        ::close(done[0]);
        pid_t sysop = ::fork();
        ASSERT_GE(sysop, 0);
        if (sysop == 0) {
            ::close(start[1]);
            char go;
            if (::read(start[0], &go, 1) < 0) ::_exit(100);
            for (int k = 1; k <= kOld; ++k) {
                directory::Removal removal = directory::RemoveEntry("NORVIKA.DAT", 1);
                if (removal.outcome != RemovalOutcome::Removed) ::_exit(1);
                // Adds go after the old entries, so the first entry is always the oldest one left.
                if (std::string(removal.removed.bytes.begin(), removal.removed.bytes.end()) != RecordOf(OldBoard(k)))
                    ::_exit(2);
            }
            ::_exit(0);
        }
        children.push_back(sysop);
        ::close(done[1]);
        ::close(start[0]);
        ::close(start[1]);  // everybody starts at once
        ::close(results[1]);

        for (pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << (pid == sysop ? "the sysop's removals" : "a node") << " ended with " << status;
        }
        std::multiset<std::string> written;
        int k = 0;
        while (::read(results[0], &k, sizeof k) == sizeof k) written.insert(RecordOf(NumberedBoard(k)));
        ::close(results[0]);

        std::string bytes = dir.read("NORVIKA.DAT");
        EXPECT_EQ(bytes.size() % 166, 0u) << "a torn record";
        auto records = directory_testing::RecordsIn(dir);
        std::multiset<std::string> present(records.begin(), records.end());
        EXPECT_EQ(present, written) << "an add reported written is missing, or a record is there that nobody wrote";
        EXPECT_LE(records.size(), 9u);
    }
}

}  // namespace
