#pragma once
// Whether NORVIKA.DAT is as the door writes it: whole records only, no more than the 9 a call
// uses, and fields of characters a caller can type. The one repair is cutting a torn tail.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "directory/directory_contents.h"

namespace directory {

// A field that holds control bytes (0 to 31, 127), which no caller can type.
struct ControlBytesInField {
    std::uint64_t entry;   // from 1
    Field field;
    std::size_t column;    // of the first one, from 1
    unsigned char byte;    // the first one
    std::size_t count;     // in the field
};

struct DirectoryCheck {
    std::vector<ControlBytesInField> controlBytes;
    bool tornTail = false;
    bool overCapacity = false;

    bool sound() const { return !tornTail && !overCapacity && controlBytes.empty(); }
};

DirectoryCheck CheckDirectory(const DirectoryContents& contents);

// What a repair cut, or that the file was no longer as the sysop saw it.
struct Repair {
    bool changed = false;           // not as long as when it was read: nothing was cut
    std::uint64_t recordsCut = 0;   // whole records
    std::size_t tornBytesCut = 0;   // of a partial record at the end
};

// Cuts a torn tail off the end of the file and, with `keep`, every record after the first `keep`,
// in one step under the exclusive lock; but only while the file is still `lengthSeen` bytes long,
// as when the sysop was shown what goes. No file: nothing cut. A read-only file is error 70 and
// stays as it is.
Repair RepairDirectory(const std::string& path, std::optional<std::uint64_t> keep, std::uint64_t lengthSeen,
                       LockWait lockWait = PlainLockWait());

}  // namespace directory
