#pragma once
// NORVIKA.DAT as the sysop's tools read it: every whole record and what is left after them, read
// in one go under one shared lock, so that what they show is the file at one moment.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "directory/directory_entry.h"
#include "directory/directory_file.h"

namespace directory {

// A file far longer than a directory is not read whole: its first records are enough to see that.
constexpr std::uint64_t kMostRecordsRead = 10000;

struct DirectoryContents {
    bool exists = false;
    bool readOnly = false;
    std::uint64_t length = 0;
    std::uint64_t wholeRecords = 0;
    std::size_t tornTailBytes = 0;          // a partial record after the whole ones
    std::vector<DirectoryEntry> entries;    // the first kMostRecordsRead whole records

    // The places left of the capacity that calls fill.
    int freePlaces() const;
};

// Reads the file without creating it: a missing file holds no entries.
DirectoryContents ReadDirectoryContents(const std::string& path, LockWait lockWait = PlainLockWait());

}  // namespace directory
