#include "directory/same_board.h"

#include <string>

#include "directory/telnet_address.h"

namespace directory {
namespace {

// The name in lower case without its blanks (ASCII letters only change: code page 437's others stay).
std::string NameKey(std::string_view name) {
    std::string key(name.size(), '\0');
    std::size_t length = 0;
    for (char c : name)
        if (c != ' ' && c != '\t') key[length++] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    key.resize(length);
    return key;
}

// The digits of the number: "212-555-0100" and "(212) 555 0100" are one number.
std::string PhoneKey(std::string_view phone) {
    std::string key(phone.size(), '\0');
    std::size_t length = 0;
    for (char c : phone)
        if (c >= '0' && c <= '9') key[length++] = c;
    key.resize(length);
    return key;
}

// The address without its port 23, which telnet takes when none is given.
std::string AddressKey(std::string_view notes) {
    std::optional<std::string> address = TelnetAddressIn(notes);
    if (!address) return "";
    if (address->ends_with(":23")) address->resize(address->size() - 3);
    return std::move(*address);
}

}  // namespace

BoardKeys KeysOf(const DirectoryEntry& entry) {
    return BoardKeys{NameKey(entry.field(Field::bbsName)), PhoneKey(entry.field(Field::phoneNumber)),
                     AddressKey(entry.field(Field::notes))};
}

std::optional<SameBy> SameBoard(const DirectoryEntry& a, const DirectoryEntry& b) {
    BoardKeys x = KeysOf(a);
    BoardKeys y = KeysOf(b);
    if (!x.name.empty() && x.name == y.name) return SameBy::name;
    if (!x.phoneNumber.empty() && x.phoneNumber == y.phoneNumber) return SameBy::phoneNumber;
    if (!x.telnetAddress.empty() && x.telnetAddress == y.telnetAddress) return SameBy::telnetAddress;
    return std::nullopt;
}

}  // namespace directory
