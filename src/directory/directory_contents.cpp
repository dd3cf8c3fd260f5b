/*
 * Measures the file and loads its records under one shared lock, held until the return, so that
 * the counts and the entries agree. The counts come from the length alone and may exceed the
 * entries loaded. A missing file gives the default contents, with `exists` false.
 */
#include "directory/directory_contents.h"

#include <sys/stat.h>

#include <algorithm>

#include "directory/capacity.h"
#include "directory/replacement_file.h"

namespace directory {
namespace {

// About 1 MB a read.
constexpr std::size_t kRecordsPerRead = 6000;

}  // namespace

int DirectoryContents::freePlaces() const {
    // Compared in 64 bits before the cast, so a huge count cannot wrap into a false number of
    // places; with capacity 9, 7 records leave 2 and 12 leave none.
    return wholeRecords >= static_cast<std::uint64_t>(DirectoryCapacity())
               ? 0
               : DirectoryCapacity() - static_cast<int>(wholeRecords);
}

DirectoryContents ReadDirectoryContents(const std::string& path, LockWait lockWait) {
    DirectoryContents contents;
    std::optional<DirectoryFile> file = OpenExistingDirectory(path, std::move(lockWait));
    if (!file) return contents;
    contents.exists = true;
    struct stat status {};
    contents.readOnly = ::stat(path.c_str(), &status) == 0 && IsReadOnly(path, status);
    DirectoryLock shared(*file, DirectoryLock::Kind::Shared);
    contents.length = FileLength(*file);
    contents.wholeRecords = contents.length / kRecordSize;
    contents.tornTailBytes = static_cast<std::size_t>(contents.length % kRecordSize);
    contents.entries.resize(static_cast<std::size_t>(std::min(contents.wholeRecords, kMostRecordsRead)));
    // In large reads straight into the records, not one read a record.
    static_assert(sizeof(DirectoryEntry) == kRecordSize, "records lie end to end as in the file");
    char* into = reinterpret_cast<char*>(contents.entries.data());
    // 10000 entries take two reads, 6000 and then 4000; with no entries nothing is read.
    for (std::size_t first = 0; first < contents.entries.size(); first += kRecordsPerRead) {
        std::size_t records = std::min(kRecordsPerRead, contents.entries.size() - first);
        ReadBytesAt(*file, first * kRecordSize, std::span<char>(into + first * kRecordSize, records * kRecordSize));
    }
    return contents;
}

}  // namespace directory
