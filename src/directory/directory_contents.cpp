#include "directory/directory_contents.h"
#include "directory/capacity.h"

#include <sys/stat.h>

#include <algorithm>

#include "directory/replacement_file.h"

namespace directory {

int DirectoryContents::freePlaces() const {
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
    for (std::size_t k = 0; k < contents.entries.size(); ++k)
        ReadBytesAt(*file, k * kRecordSize, contents.entries[k].bytes);
    return contents;
}

}  // namespace directory
