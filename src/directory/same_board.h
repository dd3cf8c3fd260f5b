#pragma once
// Whether two entries are the same board, as lists traded between sysops must tell: the same name
// ignoring case and blanks, the same phone number, or the same telnet address in the notes.
#include <optional>
#include <string>

#include "directory/directory_entry.h"

namespace directory {

enum class SameBy { name, phoneNumber, telnetAddress };

// What tells the board apart: its name in lower case without blanks, the digits of its phone
// number, its telnet address without the port 23 telnet takes anyway; each empty when it has none.
struct BoardKeys {
    std::string name;
    std::string phoneNumber;
    std::string telnetAddress;
};
BoardKeys KeysOf(const DirectoryEntry& entry);

// What the two entries share that makes them one board; nothing when they are two boards. An empty
// name, a phone number without digits or notes without an address make no match.
std::optional<SameBy> SameBoard(const DirectoryEntry& a, const DirectoryEntry& b);

}  // namespace directory
