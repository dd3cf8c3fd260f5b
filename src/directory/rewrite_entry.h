#pragma once
// The sysop corrects an entry: the file is written whole beside itself with record n changed, synced
// and renamed over the old one while the exclusive lock is held, as a removal writes it, so every
// node sees the old record or the new one and never half of either.
#include <cstdint>
#include <string>

#include "directory/directory_entry.h"
#include "directory/directory_file.h"

namespace directory {

enum class RewriteOutcome {
    Rewritten,
    NoSuchEntry,   // n is 0 or past the last whole record (or there is no file)
    EntryChanged,  // record n is no longer the one the sysop was shown
};

struct Rewrite {
    RewriteOutcome outcome = RewriteOutcome::NoSuchEntry;
    std::uint64_t wholeRecords = 0;
    DirectoryEntry before;
};

// Puts `entry` in place of record n (from 1); every other byte stays as it was, a torn tail
// included. With `expected`, only while record n still holds those bytes. A read-only file is
// error 70 and stays as it is; a failure leaves the old file in place.
Rewrite RewriteEntry(const std::string& path, std::uint64_t n, const DirectoryEntry& entry,
                     LockWait lockWait = PlainLockWait(), const DirectoryEntry* expected = nullptr);

}  // namespace directory
