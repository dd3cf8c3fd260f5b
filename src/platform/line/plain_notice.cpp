/*
 * Sends a short text within one overall deadline, alternating a poll for room with a write of
 * whatever remains. A terminal's output processing is switched off before the loop and its saved
 * modes return after it, however the loop ended.
 */
#include "platform/line/plain_notice.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

void SendPlainNotice(int descriptor, std::string_view text, std::chrono::milliseconds patience) {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) return;
    bool socket = S_ISSOCK(info.st_mode);
    termios modes {};
    bool processed = !socket && ::tcgetattr(descriptor, &modes) == 0 && (modes.c_oflag & OPOST) != 0;
    if (processed) {
        termios plain = modes;
        // With OPOST set, a terminal may rewrite bytes, for example sending "\n" as "\r\n".
        plain.c_oflag &= static_cast<tcflag_t>(~OPOST);
        if (::tcsetattr(descriptor, TCSANOW, &plain) != 0) processed = false;
    }
    auto deadline = std::chrono::steady_clock::now() + patience;
    std::size_t sent = 0;
    while (sent < text.size()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // A remainder under one millisecond truncates to 0 and ends the loop; a negative timeout
        // would make poll() wait without limit.
        if (left.count() <= 0) break;
        pollfd ready{descriptor, POLLOUT, 0};
        int seen = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (seen < 0 && errno == EINTR) continue;
        if (seen <= 0 || (ready.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) break;
        const char* from = text.data() + sent;
        std::size_t count = text.size() - sent;
        ssize_t n = socket ? ::send(descriptor, from, count, MSG_NOSIGNAL | MSG_DONTWAIT) : ::write(descriptor, from, count);
        // Nothing was sent, so the same bytes are tried again, still under the original deadline.
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    // A terminal processes output as it is written: its modes go back at once.
    if (processed) ::tcsetattr(descriptor, TCSANOW, &modes);
}

}  // namespace platform
