/*
 * Replaces one fixed-size record by copying the bytes around it into a ReplacementFile and
 * renaming that over the old file, with the exclusive lock held from the length check to the
 * rename.
 */
#include "directory/rewrite_entry.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "directory/replacement_file.h"

namespace directory {

Rewrite RewriteEntry(const std::string& path, std::uint64_t n, const DirectoryEntry& entry, LockWait lockWait,
                     const DirectoryEntry* expected) {
    Rewrite rewrite;
    std::optional<DirectoryFile> file = OpenExistingDirectory(path, std::move(lockWait));
    if (!file) return rewrite;
    RefuseReadOnly(path);

    DirectoryLock exclusive(*file, DirectoryLock::Kind::Exclusive);
    std::uint64_t length = FileLength(*file);
    rewrite.wholeRecords = length / kRecordSize;
    if (n < 1 || n > rewrite.wholeRecords) return rewrite;
    // Record 3 starts at 2 * kRecordSize; n is at least 1 here, so the subtraction cannot wrap.
    const std::uint64_t start = (n - 1) * kRecordSize;
    ReadBytesAt(*file, start, rewrite.before.bytes);
    // Compared under the lock that also covers the rename.
    if (expected && expected->bytes != rewrite.before.bytes) {
        rewrite.outcome = RewriteOutcome::EntryChanged;
        return rewrite;
    }
    ReplacementFile replacement(path);
    CopyBytes(*file, 0, start, replacement);
    replacement.write(std::string_view(entry.bytes.data(), kRecordSize));
    // Copies up to `length`, past the last whole record.
    CopyBytes(*file, start + kRecordSize, length, replacement);
    replacement.complete();
    replacement.replaceOld();
    rewrite.outcome = RewriteOutcome::Rewritten;
    return rewrite;
}

}  // namespace directory
