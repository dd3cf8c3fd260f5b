#pragma once
// A telnet address written in an entry's notes, as sysops write them: "telnet://bbs.example.org",
// "bbs.example.org:2323", "192.0.2.7:23".
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace directory {

// The first telnet address in the text: a host name of two or more labels whose last is letters,
// or four numbers of an IPv4 address, with an optional port; after "telnet://" any host name. In
// lower case, without the scheme; nothing when the text holds none.
std::optional<std::string> TelnetAddressIn(std::string_view notes);

// The address as above, and where the text writes it: from `at`, `length` bytes, its "telnet://"
// included.
struct TelnetAddressFound {
    std::string address;
    std::size_t at = 0;
    std::size_t length = 0;
};
std::optional<TelnetAddressFound> FindTelnetAddress(std::string_view notes);

}  // namespace directory
