/*
 * Compares candidate entries with the directory's records and appends the new ones as far as the
 * capacity allows. AppendNewEntries opens and locks the file and reads its whole records; Sort
 * then decides each candidate's outcome in memory and collects the bytes to append, which go out
 * in a single write. A dry run takes the same path through Sort but under a shared lock, and stops
 * before the write. KnownBoards holds the keys of the records first and of the candidates as they
 * pass, so one lookup finds both kinds of duplicate.
 */
#include "directory/append_entries.h"

#include <algorithm>
#include <unordered_map>

#include "directory/capacity.h"
#include "directory/directory_contents.h"
#include "directory/replacement_file.h"

namespace directory {
namespace {

// The boards known so far by each of their keys, with what each key names.
class KnownBoards {
public:
    struct Known {
        bool inDirectory;
        std::uint64_t number;
    };

    // The keys are tried in a fixed order and the first hit wins: a board that shares its name
    // with entry 2 and its phone number with entry 5 is reported as entry 2, by name.
    std::optional<std::pair<Known, SameBy>> find(const BoardKeys& keys) const {
        if (auto found = Find(names_, keys.name)) return std::pair{*found, SameBy::name};
        if (auto found = Find(phones_, keys.phoneNumber)) return std::pair{*found, SameBy::phoneNumber};
        if (auto found = Find(addresses_, keys.telnetAddress)) return std::pair{*found, SameBy::telnetAddress};
        return std::nullopt;
    }
    // Room for this many boards at once.
    void reserve(std::size_t boards) {
        names_.reserve(boards);
        phones_.reserve(boards);
        addresses_.reserve(boards);
    }
    // Empty keys are left out, so two boards that both lack a phone number are not taken for the
    // same one. emplace keeps an existing key, so a match names the earliest board that had it.
    void add(const BoardKeys& keys, Known known) {
        if (!keys.name.empty()) names_.emplace(keys.name, known);
        if (!keys.phoneNumber.empty()) phones_.emplace(keys.phoneNumber, known);
        if (!keys.telnetAddress.empty()) addresses_.emplace(keys.telnetAddress, known);
    }

private:
    using Index = std::unordered_map<std::string, Known>;
    static std::optional<Known> Find(const Index& index, const std::string& key) {
        if (key.empty()) return std::nullopt;
        auto at = index.find(key);
        if (at == index.end()) return std::nullopt;
        return at->second;
    }
    Index names_, phones_, addresses_;
};

// The directory's whole records now (at most kMostRecordsRead of them are compared), for a step
// that holds a lock.
std::string WholeRecordsOf(const DirectoryFile& file, std::uint64_t& count) {
    // The division drops a torn tail: 400 bytes count as 2 records, with 68 bytes left over. The
    // count covers the whole file even when fewer records are read.
    count = FileLength(file) / kRecordSize;
    std::string records(static_cast<std::size_t>(std::min(count, kMostRecordsRead) * kRecordSize), ' ');
    if (!records.empty()) ReadBytesAt(file, 0, std::span<char>(records.data(), records.size()));
    return records;
}

// The outcome of each candidate after the directory's records, and the bytes to append.
AppendReport Sort(std::uint64_t recordsBefore, std::string_view records, const std::vector<DirectoryEntry>& candidates,
                  std::string& appended) {
    AppendReport report;
    report.recordsBefore = recordsBefore;
    KnownBoards known;
    known.reserve(records.size() / kRecordSize + candidates.size());
    report.outcomes.reserve(candidates.size());
    for (std::uint64_t k = 0; k < records.size() / kRecordSize; ++k) {
        DirectoryEntry entry;
        std::copy_n(records.data() + k * kRecordSize, kRecordSize, entry.bytes.begin());
        known.add(KeysOf(entry), {true, k + 1});
    }
    std::uint64_t capacity = static_cast<std::uint64_t>(DirectoryCapacity());
    std::uint64_t count = recordsBefore;
    // The most that can be appended, at once: every candidate in the room there is.
    appended.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(capacity > count ? capacity - count : 0, candidates.size())) * kRecordSize);
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        CandidateOutcome outcome;
        BoardKeys keys = KeysOf(candidates[c]);
        if (auto found = known.find(keys)) {
            outcome.outcome = found->first.inDirectory ? AppendOutcome::AlreadyHere : AppendOutcome::Repeated;
            // An entry number of the directory or a candidate number, both from 1; the outcome
            // tells which.
            outcome.sameAs = found->first.number;
            outcome.sameBy = found->second;
        } else {
            // With no room left the outcome keeps its default, NoPlace. With 7 records and a
            // capacity of 9, three new candidates get number 8, number 9 and NoPlace.
            if (count < capacity) {
                outcome.outcome = AppendOutcome::Added;
                outcome.number = ++count;
                appended.append(candidates[c].bytes.data(), kRecordSize);
                ++report.added;
            }
            // Also done for a candidate that found no place, so a later copy of it is Repeated
            // rather than NoPlace.
            known.add(keys, {false, c + 1});
        }
        report.outcomes.push_back(outcome);
    }
    return report;
}

}  // namespace

AppendReport AppendNewEntries(const std::string& path, const std::vector<DirectoryEntry>& candidates, bool dryRun,
                              LockWait lockWait) {
    std::string appended;
    std::uint64_t count = 0;
    if (dryRun) {
        std::optional<DirectoryFile> file = OpenExistingDirectory(path, std::move(lockWait));
        if (!file) return Sort(0, "", candidates, appended);  // no file yet: as an empty one
        DirectoryLock shared(*file, DirectoryLock::Kind::Shared);
        std::string records = WholeRecordsOf(*file, count);
        return Sort(count, records, candidates, appended);
    }
    RefuseReadOnly(path);
    DirectoryFile file = OpenDirectory(path, std::move(lockWait));
    if (!file.writable()) file.reopenForWriting();
    // Held from the count to the write, because the numbers given out and the write position both
    // rest on that count. Declared after the file, so it is destroyed before it.
    DirectoryLock exclusive(file, DirectoryLock::Kind::Exclusive);
    std::string records = WholeRecordsOf(file, count);
    AppendReport report = Sort(count, records, candidates, appended);
    // Starts right after the last whole record. A torn tail is at most 165 bytes, so even one
    // appended record covers it.
    if (!appended.empty()) WriteRecordsAt(file, count * kRecordSize, appended);
    return report;
}

}  // namespace directory
