/*
 * Plays the caller's end of a TCP connection to the door, in-process and without blocking on
 * reads. WaitUntil polls descriptor() and calls drain(), which keeps the raw bytes and feeds them
 * one at a time to decode(), where text and telnet commands part ways. The tests then compare
 * received() and commands(). Once socket_ is -1 the connection is over, and sending, draining and
 * closing again do nothing.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "e2e/door_process.h"
#include "e2e/telnet_caller.h"

namespace e2e {

TelnetCaller::TelnetCaller(int port) {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (socket_ < 0 || ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("the caller cannot connect to 127.0.0.1");
    // Set only after connect(), which may therefore wait for the connection; from here on read()
    // returns at once when nothing has come, and that is what ends the loop in drain().
    fcntl(socket_, F_SETFL, fcntl(socket_, F_GETFL) | O_NONBLOCK);
}

TelnetCaller::~TelnetCaller() { hangUp(); }

void TelnetCaller::send(const std::string& bytes) {
    if (socket_ >= 0 && !sendingShut_) WriteAll(socket_, bytes);
}

void TelnetCaller::hangUp() {
    if (socket_ < 0) return;
    // Takes in the door's last bytes while the descriptor is still open, so a test can look at
    // them after hanging up. After stopReading() this reads nothing.
    drain();
    ::close(socket_);
    socket_ = -1;
}

// Closing with a lingering time of zero sends a reset rather than an end of file.
void TelnetCaller::reset() {
    if (socket_ < 0) return;
    linger now{1, 0};
    ::setsockopt(socket_, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    ::close(socket_);
    socket_ = -1;
}

void TelnetCaller::shutDownSending() {
    if (socket_ < 0) return;
    ::shutdown(socket_, SHUT_WR);
    sendingShut_ = true;
}

int TelnetCaller::unread() const {
    int count = 0;
    if (socket_ < 0 || ::ioctl(socket_, FIONREAD, &count) != 0) return 0;
    return count;
}

void TelnetCaller::drain() {
    if (socket_ < 0 || !reading_) return;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(socket_, buffer, sizeof buffer);
        if (n > 0) {
            raw_.append(buffer, static_cast<std::size_t>(n));
            for (ssize_t i = 0; i < n; ++i) decode(buffer[i]);
            continue;
        }
        // A signal only interrupts the read, so it is tried again. An empty socket, an end of file
        // and any other error all end the draining and leave the socket open.
        if (n < 0 && errno == EINTR) continue;
        return;
    }
}

// command_ holds the unfinished command between calls, so a command split over two reads is still
// recognised. For example, 'A' ff ff 'B' gives the text 'A' ff 'B', ff fd 01 becomes one command
// of three bytes, and ff fa 18 01 ff f0 is kept whole as one command of six.
void TelnetCaller::decode(char c) {
    auto byte = static_cast<unsigned char>(c);
    if (command_.empty()) {
        if (byte == 0xff) command_ += c;
        else received_ += c;
        return;
    }
    command_ += c;
    auto second = static_cast<unsigned char>(command_[1]);
    if (command_.size() == 2) {
        if (second == 0xff) {
            received_ += c;
            command_.clear();
        } else if (second < 0xfa) {
            commands_.push_back(command_);
            command_.clear();
        }
        return;
    }
    bool done = second == 0xfa ? command_.size() >= 4 && command_.compare(command_.size() - 2, 2, "\xff\xf0") == 0
                               : command_.size() == 3;
    if (done) {
        commands_.push_back(command_);
        command_.clear();
    }
}

}  // namespace e2e
