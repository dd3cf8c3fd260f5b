/*
 * Judges a directory already read into memory, and shortens the file on disk. The check works on
 * the contents alone, without opening the file. Both cuts go through one helper, which takes the
 * exclusive lock, measures the file, asks the caller's function how many bytes to keep, then
 * truncates and syncs; each cut works out its result from the length the helper hands back.
 */
#include "directory/check_directory.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "directory/capacity.h"
#include "directory/replacement_file.h"

namespace directory {
namespace {

constexpr std::array kFields = {Field::bbsName, Field::phoneNumber, Field::maxBaud, Field::sysopName,
                                Field::bbsType, Field::hours,       Field::notes};

bool IsControlByte(unsigned char byte) { return byte < 32 || byte == 127; }

}  // namespace

DirectoryCheck CheckDirectory(const DirectoryContents& contents) {
    DirectoryCheck check;
    check.tornTail = contents.tornTailBytes > 0;
    // Counted from the file's length, because the entries read stop at kMostRecordsRead.
    check.overCapacity = contents.wholeRecords > static_cast<std::uint64_t>(DirectoryCapacity());
    for (std::size_t k = 0; k < contents.entries.size(); ++k) {
        const auto& bytes = contents.entries[k].bytes;
        if (std::none_of(bytes.begin(), bytes.end(), [](char c) { return IsControlByte(static_cast<unsigned char>(c)); }))
            continue;  // the common case, told at a glance
        for (Field field : kFields) {
            std::string_view text = contents.entries[k].field(field);
            std::optional<ControlBytesInField> found;
            for (std::size_t i = 0; i < text.size(); ++i) {
                auto byte = static_cast<unsigned char>(text[i]);
                if (!IsControlByte(byte)) continue;
                // The first control byte fixes the column and the byte reported, later ones only
                // raise the count: tabs at offsets 2 and 5 give column 3, byte 9, count 2.
                if (!found) found = ControlBytesInField{k + 1, field, i + 1, byte, 0};
                ++found->count;
            }
            if (found) check.controlBytes.push_back(*found);
        }
    }
    return check;
}

namespace {

// Cuts the file, under its exclusive lock, to the length `kept` gives for its length now; the file's
// length before. A missing file is left missing.
template <typename Kept>
std::uint64_t CutTo(const std::string& path, LockWait lockWait, Kept kept) {
    RefuseReadOnly(path);
    std::optional<DirectoryFile> file = OpenExistingDirectory(path, std::move(lockWait), true);
    if (!file) return 0;
    DirectoryLock exclusive(*file, DirectoryLock::Kind::Exclusive);
    // Measured only under the lock: waiting for it may have reopened a replaced file, and another
    // node may have appended meanwhile.
    std::uint64_t length = FileLength(*file);
    std::uint64_t keep = kept(length);
    if (keep == length) return length;
    if (::ftruncate(file->descriptor(), static_cast<off_t>(keep)) != 0) FailOn(*file, errno);
    if (::fsync(file->descriptor()) != 0) FailOn(*file, errno);
    return length;
}

}  // namespace

std::uint64_t CutRecordsAfter(const std::string& path, std::uint64_t keep, LockWait lockWait) {
    std::uint64_t kept = 0;
    // With 2032 bytes (12 records and 40 bytes) and `keep` 9, the file is cut to 1494 bytes and 3
    // is returned; the torn tail is not counted.
    std::uint64_t length = CutTo(path, std::move(lockWait), [&](std::uint64_t length) {
        kept = std::min(length / kRecordSize, keep);
        return kept * kRecordSize;
    });
    return length / kRecordSize - kept;
}

std::size_t CutTornTail(const std::string& path, LockWait lockWait) {
    // A file of 340 bytes is cut to 332, two records, and 8 is returned.
    std::uint64_t length = CutTo(path, std::move(lockWait), [](std::uint64_t length) { return length - length % kRecordSize; });
    return static_cast<std::size_t>(length % kRecordSize);
}

}  // namespace directory
