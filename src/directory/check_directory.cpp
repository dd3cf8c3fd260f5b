/*
 * Finds what is irregular in a directory already read into memory, and cuts the file back to whole
 * records. CheckDirectory only looks at the contents it is given, while RepairDirectory opens the
 * file itself and measures it again under the exclusive lock. The length the caller saw links the
 * two: if it no longer matches, the repair leaves the file alone.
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

// Takes an unsigned char because a plain char may be signed: a code page 437 byte such as C4 would
// then be negative and pass for a control byte.
bool IsControlByte(unsigned char byte) { return byte < 32 || byte == 127; }

}  // namespace

DirectoryCheck CheckDirectory(const DirectoryContents& contents) {
    DirectoryCheck check;
    check.tornTail = contents.tornTailBytes > 0;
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
                // Position and byte are set once, at the first hit, with a count of 0 that the
                // next line raises; later hits only raise the count.
                if (!found) found = ControlBytesInField{k + 1, field, i + 1, byte, 0};
                ++found->count;
            }
            if (found) check.controlBytes.push_back(*found);
        }
    }
    return check;
}

Repair RepairDirectory(const std::string& path, std::optional<std::uint64_t> keep, std::uint64_t lengthSeen,
                       LockWait lockWait) {
    Repair repair;
    RefuseReadOnly(path);
    std::optional<DirectoryFile> file = OpenExistingDirectory(path, std::move(lockWait), true);
    if (!file) return repair;
    DirectoryLock exclusive(*file, DirectoryLock::Kind::Exclusive);
    const std::uint64_t length = FileLength(*file);
    if (length != lengthSeen) {
        repair.changed = true;
        return repair;
    }
    const std::uint64_t whole = length / kRecordSize;
    // A keep beyond the end changes nothing. For 1700 bytes and a keep of 9, whole is 10, so 1
    // record and 40 torn bytes go and 1494 bytes stay.
    const std::uint64_t kept = keep ? std::min(whole, *keep) : whole;
    repair.recordsCut = whole - kept;
    repair.tornBytesCut = static_cast<std::size_t>(length % kRecordSize);
    if (kept * kRecordSize == length) return repair;
    if (::ftruncate(file->descriptor(), static_cast<off_t>(kept * kRecordSize)) != 0) FailOn(*file, errno);
    if (::fsync(file->descriptor()) != 0) FailOn(*file, errno);
    return repair;
}

}  // namespace directory
