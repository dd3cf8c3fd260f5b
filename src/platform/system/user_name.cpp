#include "platform/system/user_name.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace platform {
namespace {

// The password file of a large site runs to a few megabytes; more is not read.
constexpr std::size_t kLongestPasswordFile = 16 * 1024 * 1024;

std::string ReadPasswordFile() {
    std::string text;
    int fd = ::open("/etc/passwd", O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return text;
    char buffer[65536];
    while (text.size() < kLongestPasswordFile) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

// The field after the `index`th colon of a line, or nothing.
std::string_view Field(std::string_view line, int index) {
    for (int i = 0; i < index; ++i) {
        auto colon = line.find(':');
        if (colon == std::string_view::npos) return {};
        line.remove_prefix(colon + 1);
    }
    return line.substr(0, line.find(':'));
}

}  // namespace

std::string UserNameIn(std::string_view passwdText, uid_t uid) {
    while (!passwdText.empty()) {
        auto end = passwdText.find('\n');
        std::string_view line = passwdText.substr(0, end);
        passwdText.remove_prefix(end == std::string_view::npos ? passwdText.size() : end + 1);
        // NIS's "+" and "-" lines name no user of their own.
        if (line.empty() || line[0] == '#' || line[0] == '+' || line[0] == '-') continue;
        std::string_view name = Field(line, 0);
        std::string_view id = Field(line, 2);
        if (name.empty() || id.empty()) continue;
        unsigned long long number = 0;
        auto [rest, error] = std::from_chars(id.data(), id.data() + id.size(), number);
        if (error != std::errc{} || rest != id.data() + id.size()) continue;
        if (number == static_cast<unsigned long long>(uid)) return std::string(name);
    }
    return {};
}

std::string UserName(uid_t uid) {
    std::string name = UserNameIn(ReadPasswordFile(), uid);
    if (!name.empty()) return name;
    return "uid " + std::to_string(uid);
}

}  // namespace platform
