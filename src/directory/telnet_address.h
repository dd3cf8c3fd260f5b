#pragma once
// A telnet address written in an entry's notes, as sysops write them: "telnet://bbs.example.org",
// "bbs.example.org:2323", "192.0.2.7:23", "telnet://guest@bbs.example.org:2323".
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace directory {

// The first telnet address in the text: a host name of two or more labels whose last is letters,
// or four numbers of an IPv4 address, with an optional port; after "telnet://" any host name, and
// a user before it ("telnet://guest@host"), who is not part of the address. In lower case, without
// the scheme and the user: "host" or "host:port"; nothing when the text holds none.
std::optional<std::string> TelnetAddressIn(std::string_view notes);

// The address as above, the user written before it, and where the text writes it: from `at`,
// `length` bytes, its "telnet://" and user included.
struct TelnetAddressFound {
    std::string address;
    // As written: letters, digits and "-._~" alone, so a link carries it as it is. A password
    // after it ("guest:secret@") is never kept.
    std::optional<std::string> user;
    std::size_t at = 0;
    std::size_t length = 0;
};
std::optional<TelnetAddressFound> FindTelnetAddress(std::string_view notes);

}  // namespace directory
