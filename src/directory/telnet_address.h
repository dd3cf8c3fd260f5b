#pragma once
// A telnet address written in an entry's notes, as sysops write them: "telnet://bbs.example.org",
// "bbs.example.org:2323", "192.0.2.7:23".
#include <optional>
#include <string>
#include <string_view>

namespace directory {

// The first telnet address in the text: a host name of two or more labels whose last is letters,
// or four numbers of an IPv4 address, with an optional port; after "telnet://" any host name. In
// lower case, without the scheme; nothing when the text holds none.
std::optional<std::string> TelnetAddressIn(std::string_view notes);

}  // namespace directory
