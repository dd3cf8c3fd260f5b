#pragma once
// The sysop takes an entry out of the directory: the file is written whole beside itself, synced
// and renamed over the old one while the exclusive lock is held, so every node sees either the old
// directory or the new one, and an add that waited goes into the new one.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "directory/directory_entry.h"
#include "directory/directory_file.h"

namespace directory {

enum class RemovalOutcome {
    Removed,
    NoSuchEntry,   // n is 0 or past the last whole record (or there is no file)
    EntryChanged,  // record n is no longer the one the sysop was shown
};

struct Removal {
    RemovalOutcome outcome = RemovalOutcome::NoSuchEntry;
    std::uint64_t wholeRecords = 0;  // before the removal
    std::size_t tornTailBytes = 0;   // the partial record at the end, which stays there
    DirectoryEntry removed;
};

// Removes record n (from 1): the records after it move up by one and every other byte stays as it
// was, a torn tail included. With `expected`, the record is removed only while it still holds those
// bytes. A read-only file is error 70 and stays as it is; a failure leaves the old file in place.
Removal RemoveEntry(const std::string& path, std::uint64_t n, LockWait lockWait = PlainLockWait(),
                    const DirectoryEntry* expected = nullptr);

// Entries first to last (from 1), both included.
using EntryRange = std::pair<std::uint64_t, std::uint64_t>;

struct Removals {
    RemovalOutcome outcome = RemovalOutcome::NoSuchEntry;
    std::uint64_t wholeRecords = 0;  // before the removal
    std::size_t tornTailBytes = 0;
    std::uint64_t removed = 0;       // how many
    std::uint64_t changed = 0;       // with EntryChanged: the first entry not as shown
};

// Removes every entry the ranges name, in one replacement of the file, as RemoveEntry removes one:
// nothing when one of them is past the last whole record, or when one of those the sysop was shown
// (`shown`, the file's first records as read before) is no longer there as it was.
Removals RemoveEntries(const std::string& path, std::vector<EntryRange> ranges, LockWait lockWait = PlainLockWait(),
                       const std::vector<DirectoryEntry>* shown = nullptr);

}  // namespace directory
