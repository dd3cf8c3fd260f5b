// Another list's entries appended in one write under the lock while calls add at the same time:
// no record filled twice, never past the capacity, never half a record.
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include <gtest/gtest.h>

#include "directory/append_entries.h"
#include "directory_fixtures.h"

namespace {

using directory::AppendOutcome;
using directory_testing::RecordsIn;

// The name is the only field set, since the tests tell entries apart by it.
directory::DirectoryEntry Named(const std::string& name) {
    directory::DirectoryEntry entry;
    directory::SetField(entry, directory::Field::bbsName, name);
    return entry;
}

TEST(AppendNewEntries, SkipsWhatIsHereAndWhatTheListRepeatsUpToTheCapacity) {
    testing_support::CurrentTemporaryDirectory folder;
    directory_testing::WriteDirectory(folder, directory_testing::NumberedBoards(7));
    // Seven whole records take 1162 bytes, and the 50 after them are too few for an eighth.
    folder.write("NORVIKA.DAT", folder.read("NORVIKA.DAT") + std::string(50, '\xFE'));  // a torn tail
    // With nine places and seven records, two are free. "board 3" matches record 3 in spite of its
    // case, "OAK" repeats the list's second entry, Oak and Pine take places 8 and 9, and Elm finds
    // none.
    std::vector<directory::DirectoryEntry> list{Named("board 3"), Named("Oak"), Named("OAK"), Named("Pine"), Named("Elm")};
    // The dry run goes first and must give the same report. As it writes nothing, the real run
    // starts from the same seven records.
    for (bool dryRun : {true, false}) {
        directory::AppendReport report = directory::AppendNewEntries("NORVIKA.DAT", list, dryRun);
        ASSERT_EQ(report.outcomes.size(), 5u);
        EXPECT_EQ(report.recordsBefore, 7u);
        EXPECT_EQ(report.added, 2u);
        EXPECT_EQ(report.outcomes[0].outcome, AppendOutcome::AlreadyHere);
        EXPECT_EQ(report.outcomes[0].sameAs, 3u);
        EXPECT_EQ(report.outcomes[1].outcome, AppendOutcome::Added);
        EXPECT_EQ(report.outcomes[1].number, 8u);
        EXPECT_EQ(report.outcomes[2].outcome, AppendOutcome::Repeated);
        // For a repeated entry sameAs counts from 1 within the list, while for one already here it
        // is the record's number in the file.
        EXPECT_EQ(report.outcomes[2].sameAs, 2u);
        EXPECT_EQ(report.outcomes[3].outcome, AppendOutcome::Added);
        EXPECT_EQ(report.outcomes[4].outcome, AppendOutcome::NoPlace);
        auto records = RecordsIn(folder);
        if (dryRun) {
            // Seven whole records and the 50-byte tail, which RecordsIn returns as a short piece.
            EXPECT_EQ(records.size(), 8u);  // the torn tail as it was
        } else {
            ASSERT_EQ(records.size(), 9u);  // over the torn tail
            EXPECT_EQ(records[7].substr(0, 3), "Oak");
            EXPECT_EQ(records[8].substr(0, 4), "Pine");
        }
    }
}

TEST(AppendNewEntries, RacingEightCallsThatAddNoRecordIsFilledTwiceAndTheCapacityHolds) {
    testing_support::CurrentTemporaryDirectory folder;
    // Eight callers with two adds and a list of 30 ask for 46 places, so the two sides compete for
    // the last ones.
    directory_testing::ScopedCapacity capacity(40);
    for (int round = 0; round < 5; ++round) {
        folder.write("NORVIKA.DAT", "");
        std::vector<directory::DirectoryEntry> list;
        for (int k = 1; k <= 30; ++k) list.push_back(Named("Listed " + std::to_string(k)));
        std::vector<pid_t> callers;
        for (int c = 1; c <= 8; ++c) {
            pid_t child = ::fork();
            if (child == 0) {
                directory::DirectoryFile file = directory::OpenDirectory("NORVIKA.DAT");
                bool added = true;
                // The call stands before "&& added", so the second add is tried even if the first
                // was refused. The names run from "Caller 11" to "Caller 82" without a repeat.
                // Leaving through _exit keeps the child from running the rest of the test program.
                for (int k = 1; k <= 2; ++k) added = directory::AppendEntry(file, Named("Caller " + std::to_string(c * 10 + k))) && added;
                ::_exit(added ? 0 : 3);
            }
            callers.push_back(child);
        }
        // Runs in the parent while the children are still adding, which is the race under test.
        directory::AppendReport report = directory::AppendNewEntries("NORVIKA.DAT", list, false);
        for (pid_t child : callers) {
            int status = 0;
            ::waitpid(child, &status, 0);
            // Exit status 3 is accepted, because a caller may rightly find the directory full.
            // Only a child ended by a signal fails here.
            ASSERT_TRUE(WIFEXITED(status));
        }
        std::string bytes = folder.read("NORVIKA.DAT");
        ASSERT_EQ(bytes.size() % directory::kRecordSize, 0u);
        auto records = RecordsIn(folder);
        EXPECT_EQ(records.size(), 40u);  // 16 adds and 30 listed for 40 places: full, never past it
        std::set<std::string> distinct(records.begin(), records.end());
        // All 46 names differ, so two equal records could only come from one entry stored twice.
        EXPECT_EQ(distinct.size(), records.size()) << "a record was filled twice";
        std::size_t listed = 0;
        // Adds one for each record that starts with "Listed ". Callers can take at most 16 of the
        // 40 places, so the count lies between 24 and 30.
        for (const auto& record : records) listed += record.rfind("Listed ", 0) == 0;
        EXPECT_EQ(listed, report.added);
        // What the import added came in one write: its entries stand side by side.
        std::size_t first = 0;
        while (first < records.size() && records[first].rfind("Listed ", 0) != 0) ++first;
        // A caller's record in the middle of this run would mean the lock was let go while the
        // list was being written.
        for (std::size_t k = first; k < first + listed; ++k) EXPECT_EQ(records[k].rfind("Listed ", 0), 0u) << k;
    }
}

}  // namespace
