#pragma once
// Whether NORVIKA.DAT is as the door writes it: whole records only, no more than the 9 a call
// uses, and fields of characters a caller can type. The one repair is cutting a torn tail.
#include <cstddef>
#include <cstdint>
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

// Cuts a partial record off the end of the file, keeping every whole record; the bytes cut (0 when
// there was none, or no file). A read-only file is error 70 and stays as it is.
std::size_t CutTornTail(const std::string& path, LockWait lockWait = PlainLockWait());

// Cuts every record after the first `keep`, and any torn tail, in one step on the file; the whole
// records cut. A read-only file is error 70 and stays as it is.
std::uint64_t CutRecordsAfter(const std::string& path, std::uint64_t keep, LockWait lockWait = PlainLockWait());

}  // namespace directory
