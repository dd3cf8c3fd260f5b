/*
 * Takes records out of the directory file by copying everything else into a replacement and
 * renaming that over the old file. Both functions open the file, refuse a read-only one, take the
 * exclusive lock, and only then measure and check, so the record numbers hold until the rename.
 * Each early return comes before the ReplacementFile is made and leaves the directory untouched.
 */
#include "directory/remove_entry.h"

#include <algorithm>
#include <array>

#include "directory/replacement_file.h"

namespace directory {

Removal RemoveEntry(const std::string& path, std::uint64_t n, LockWait lockWait, const DirectoryEntry* expected) {
    Removal removal;
    std::optional<DirectoryFile> file = OpenExistingDirectory(path, std::move(lockWait));
    if (!file) return removal;
    // Needed because a rename asks for write permission on the folder, not on the file, and would
    // replace a read-only file.
    RefuseReadOnly(path);

    DirectoryLock exclusive(*file, DirectoryLock::Kind::Exclusive);
    std::uint64_t length = FileLength(*file);
    removal.wholeRecords = length / kRecordSize;
    removal.tornTailBytes = static_cast<std::size_t>(length % kRecordSize);
    // The test for 0 also keeps n - 1 below from wrapping round.
    if (n < 1 || n > removal.wholeRecords) return removal;
    const std::uint64_t start = (n - 1) * kRecordSize;
    // Filled before the comparison, so with EntryChanged the caller gets the record as it is now.
    ReadBytesAt(*file, start, removal.removed.bytes);
    if (expected && expected->bytes != removal.removed.bytes) {
        removal.outcome = RemovalOutcome::EntryChanged;
        return removal;
    }
    ReplacementFile replacement(path);
    CopyBytes(*file, 0, start, replacement);
    // For n = 3 the first copy takes records 1 and 2, this one record 4 up to the file's end, torn
    // tail included.
    CopyBytes(*file, start + kRecordSize, length, replacement);
    replacement.complete();
    replacement.replaceOld();
    removal.outcome = RemovalOutcome::Removed;
    return removal;
}

Removals RemoveEntries(const std::string& path, std::vector<EntryRange> ranges, LockWait lockWait,
                       const std::vector<DirectoryEntry>* shown) {
    Removals removals;
    std::optional<DirectoryFile> file = OpenExistingDirectory(path, std::move(lockWait));
    if (!file) return removals;
    RefuseReadOnly(path);

    DirectoryLock exclusive(*file, DirectoryLock::Kind::Exclusive);
    std::uint64_t length = FileLength(*file);
    removals.wholeRecords = length / kRecordSize;
    removals.tornTailBytes = static_cast<std::size_t>(length % kRecordSize);
    // In order and merged, so each stretch between them is copied once.
    std::sort(ranges.begin(), ranges.end());
    // Ranges that overlap or touch become one: {1,3}, {2,5}, {6,6}, {9,9} give {1,6}, {9,9}.
    // Counting removed records relies on this, as no record is then counted twice.
    std::vector<EntryRange> merged;
    for (const EntryRange& range : ranges) {
        if (range.first < 1 || range.first > range.second || range.second > removals.wholeRecords) return removals;
        if (!merged.empty() && range.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, range.second);
        else
            merged.push_back(range);
    }
    if (shown) {
        DirectoryEntry record;
        for (const EntryRange& range : merged) {
            // Records past the end of `shown` are not compared.
            for (std::uint64_t n = range.first; n <= std::min<std::uint64_t>(range.second, shown->size()); ++n) {
                ReadBytesAt(*file, (n - 1) * kRecordSize, record.bytes);
                if (record.bytes != (*shown)[n - 1].bytes) {
                    removals.outcome = RemovalOutcome::EntryChanged;
                    removals.changed = n;
                    return removals;
                }
            }
        }
    }
    ReplacementFile replacement(path);
    // The first byte not yet dealt with. With {1,6} and {9,9} of 10 records, the loop copies
    // nothing, then records 7 and 8; the last copy takes record 10 and the tail, and removed is 7.
    std::uint64_t from = 0;
    for (const EntryRange& range : merged) {
        CopyBytes(*file, from, (range.first - 1) * kRecordSize, replacement);
        from = range.second * kRecordSize;
        removals.removed += range.second - range.first + 1;
    }
    CopyBytes(*file, from, length, replacement);
    replacement.complete();
    replacement.replaceOld();
    removals.outcome = RemovalOutcome::Removed;
    return removals;
}

}  // namespace directory
