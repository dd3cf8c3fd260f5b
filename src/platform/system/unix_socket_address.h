#pragma once
// The address of a Unix-domain socket by its path, for connecting or binding.
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <optional>
#include <string>

namespace platform {

// Nothing when the path is too long for a socket address (ENAMETOOLONG to the caller).
inline std::optional<sockaddr_un> UnixSocketAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return std::nullopt;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

}  // namespace platform
