/*
 * Speaks a framed byte protocol over a Unix stream socket from the client's side. Outgoing
 * messages are framed and pushed out; incoming bytes gather in received_ as drain() is called, and
 * messages(), last() and screenRows() only cut up that buffer, so they show nothing that has not
 * been drained. ConnectAsUser does a similar exchange in a forked child, because root, once given
 * up, could not be taken back in the test's own process.
 */
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "e2e/console_socket_client.h"

namespace e2e {
namespace {

int Connect(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The name must leave room for its terminating zero, which the copy below takes along.
    if (path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::string Frame(int type, const std::string& body) {
    // The length goes high byte first: a body of 300 bytes gives 1 and 44. Two bytes hold at most
    // 65535, so a body must not be longer.
    std::string frame{static_cast<char>(type), static_cast<char>(body.size() >> 8), static_cast<char>(body.size() & 0xFF)};
    return frame + body;
}

std::string HelloBody(int mode) { return std::string("NVDC") + char(1) + char(mode); }

}  // namespace

ConsoleSocketClient::ConsoleSocketClient(const std::string& socketPath) : fd_(Connect(socketPath)) {
    // Set only after connecting, so connect itself still waits while later sends report EAGAIN.
    if (fd_ >= 0) fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

ConsoleSocketClient::~ConsoleSocketClient() {
    if (fd_ >= 0) close(fd_);
}

void ConsoleSocketClient::sendBytes(const std::string& bytes) {
    if (fd_ < 0) return;
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd writable{fd_, POLLOUT, 0};
            // A full socket is given kPatience at each wait; after that the rest of the bytes is
            // dropped and the caller is not told.
            if (poll(&writable, 1, static_cast<int>(kPatience.count())) <= 0) return;
            continue;
        }
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

void ConsoleSocketClient::sendMessage(int type, const std::string& body) { sendBytes(Frame(type, body)); }

void ConsoleSocketClient::hello(int mode) { sendMessage(kHello, HelloBody(mode)); }

void ConsoleSocketClient::drain() {
    if (fd_ < 0 || closed_ || !reading_) return;
    char buffer[8192];
    for (;;) {
        ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            received_.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        // An orderly end (0) and the remaining errors both count as closed; what came before stays
        // in received_.
        closed_ = true;
        return;
    }
}

std::vector<ReceivedMessage> ConsoleSocketClient::messages() const {
    std::vector<ReceivedMessage> found;
    std::size_t at = 0;
    while (received_.size() - at >= 3) {
        std::size_t length = (static_cast<std::size_t>(static_cast<unsigned char>(received_[at + 1])) << 8) |
                             static_cast<unsigned char>(received_[at + 2]);
        // A message still on its way is left out until its whole body is drained; the next call
        // cuts again from the first byte.
        if (received_.size() - at - 3 < length) break;
        found.push_back({static_cast<unsigned char>(received_[at]), received_.substr(at + 3, length)});
        at += 3 + length;
    }
    return found;
}

std::optional<ReceivedMessage> ConsoleSocketClient::last(int type) const {
    std::optional<ReceivedMessage> found;
    for (const ReceivedMessage& message : messages())
        if (message.type == type) found = message;
    return found;
}

std::vector<std::string> ConsoleSocketClient::screenRows() const {
    std::vector<std::string> rows;
    auto screen = last(kScreen);
    if (!screen || screen->body.size() < 2000) return rows;
    for (int row = 0; row < 25; ++row) rows.push_back(screen->body.substr(row * 80, 80));
    return rows;
}

std::optional<std::string> ConnectAsUser(const std::string& socketPath, unsigned int uid, int mode) {
    int result[2];
    if (pipe(result) != 0) return std::nullopt;
    std::string hello = Frame(kHello, HelloBody(mode));
    pid_t child = fork();
    if (child == 0) {
        close(result[0]);
        // The user goes last, since after setuid the process may no longer change its groups.
        if (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0) _exit(2);
        int fd = Connect(socketPath);
        if (fd < 0) _exit(3);
        ssize_t ignored = send(fd, hello.data(), hello.size(), MSG_NOSIGNAL);
        (void)ignored;
        char buffer[4096];
        for (;;) {
            pollfd readable{fd, POLLIN, 0};
            if (poll(&readable, 1, static_cast<int>(kPatience.count())) <= 0) break;
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            if (write(result[1], buffer, static_cast<std::size_t>(n)) != n) break;
        }
        // _exit leaves the test's own exit handlers and unflushed output to the parent.
        _exit(0);
    }
    // Without this the parent would hold a write end itself and its read would never see the end.
    close(result[1]);
    std::string bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = read(result[0], buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(n));
    close(result[0]);
    int status = 0;
    // Waited for only after the pipe is read out: a child blocked on a full pipe would never exit.
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return bytes;
}

}  // namespace e2e
