#pragma once
// Another board's list as a sysop trades it: a NORVIKA.DAT, what --list --json writes, CSV with a
// header line naming the fields, or a SyncTERM dialing directory, from a file or from standard
// input. Read whole and bounded before anything of the directory is touched.
#include <cstdint>
#include <string>
#include <vector>

#include "directory/directory_entry.h"

namespace commands {

// A list far larger than any board's (999 entries of JSON are some 300 KB) is refused unread.
constexpr std::uint64_t kLargestBoardList = 16 * 1024 * 1024;

struct ListedBoard {
    std::uint64_t number = 0;         // its place in the list, from 1
    directory::DirectoryEntry entry;  // cut to the fields' widths
    std::string unfit;                // why it cannot be taken ("it has no name"); empty when it can
};

struct BoardList {
    const char* kind = "";  // "JSON", "CSV", "records of a NORVIKA.DAT" or "a SyncTERM dialing directory"
    std::vector<ListedBoard> boards;
    // The names of a JSON list's members, or of a CSV's columns, that are no field (nor one of
    // the other keys --list --json writes), each once in the order met, the first
    // kMostStrayNamesKept of them; and how many different ones there were.
    std::vector<std::string> strayNames;
    std::size_t strayNameCount = 0;
};
constexpr std::size_t kMostStrayNamesKept = 8;

// The bytes of the file, or of standard input for "-"; the messages name it `named`. Anything but a regular file (a FIFO, a
// folder, a device), a terminal as standard input and a list over kLargestBoardList throw
// CommandRefused; so does a file that cannot be read, with the system's reason.
std::string ReadBoardListBytes(const std::string& source, const std::string& named);

// The boards of the bytes, a UTF-8 byte-order mark at their start skipped: a SyncTERM dialing
// directory when their first line that is neither blank nor a comment is a "[name]" section (its
// telnet entries taken, the address in the notes); JSON when they start (after blanks) with { or [; records when they are a whole number of 166-byte records whose fields
// hold no control bytes; CSV (RFC 4180) when their first line names fields. JSON or CSV that is not
// valid, JSON that holds no list of entries, and anything else throw CommandRefused, saying what
// the bytes look like.
BoardList ReadBoardList(const std::string& bytes);

}  // namespace commands
