#pragma once
// Another board's list as a sysop trades it: a NORVIKA.DAT, or what --list --json writes, from a file
// or from standard input. Read whole and bounded before anything of the directory is touched.
#include <cstdint>
#include <string>
#include <vector>

#include "directory/directory_entry.h"

namespace startup {

// A list far larger than any board's (999 entries of JSON are some 300 KB) is refused unread.
constexpr std::uint64_t kLargestBoardList = 16 * 1024 * 1024;

struct ListedBoard {
    std::uint64_t number = 0;         // its place in the list, from 1
    directory::DirectoryEntry entry;  // cut to the fields' widths
    std::string unfit;                // why it cannot be taken ("it has no name"); empty when it can
};

struct BoardList {
    bool json = false;
    bool dialingDirectory = false;  // a SyncTERM dialing directory
    std::vector<ListedBoard> boards;
    std::size_t tornTailBytes = 0;  // of a NORVIKA.DAT whose last record is torn
};

// The bytes of the file, or of standard input for "-"; the messages name it `named`. Anything but a regular file (a FIFO, a
// folder, a device), a terminal as standard input and a list over kLargestBoardList throw
// CommandRefused; so does a file that cannot be read, with the system's reason.
std::string ReadBoardListBytes(const std::string& source, const std::string& named);

// The boards of the bytes: a SyncTERM dialing directory when its first line that is not blank nor
// a comment is a "[name]" section; JSON when they start (after blanks) with { or [; else records
// of 166 bytes. A dialing directory's telnet entries are taken, their address in the notes. JSON that is not valid, or holds no list of entries, throws CommandRefused.
BoardList ReadBoardList(const std::string& bytes);

}  // namespace startup
