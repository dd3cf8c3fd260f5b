/*
 * Forks a child process that listens on a Unix socket and gives its clients a fixed answer, while
 * the parent learns of it through a pipe. The child writes a record for the socket's path, for a
 * connection taken and for bytes read. In the parent, drain() collects these records and updates
 * the object, so what it reports is only as fresh as the last drain(). The functions at the end
 * build messages in the same byte order, high byte first.
 */
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "e2e/fake_door.h"

namespace e2e {
namespace {

// What the child tells the parent through its pipe, each a kind byte, four bytes of length and the bytes.
enum Report : char { kListening = 'L', kConnected = 'C', kBytes = 'B' };

// The length goes high byte first, so 300 bytes are announced as 00 00 01 2C, the order drain()
// reads back.
void Tell(int fd, char kind, const std::string& bytes = {}) {
    std::string record{kind, char(bytes.size() >> 24), char(bytes.size() >> 16), char(bytes.size() >> 8), char(bytes.size())};
    record += bytes;
    if (write(fd, record.data(), record.size()) != static_cast<ssize_t>(record.size())) _exit(4);
}

// Keeps the lowest `bytes` bytes, highest first: 300 in two bytes is 01 2C. Higher bits are
// dropped without notice, so a text or body with a two-byte length must stay below 65536 bytes.
void PutNumber(std::string& out, unsigned long value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void PutText(std::string& out, const std::string& text) {
    PutNumber(out, text.size(), 2);
    out += text;
}

[[noreturn]] void Serve(const FakeDoorSetUp& setUp, int report) {
    // The user changes last, because after setuid the process may no longer change its groups.
    if (setUp.user && (setgroups(0, nullptr) != 0 || setgid(*setUp.user) != 0 || setuid(*setUp.user) != 0)) _exit(2);
    mkdir(setUp.socketDirectory.c_str(), 0700);
    std::string path = setUp.socketDirectory + "/node3-" + std::to_string(getpid());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) _exit(3);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    if (listener < 0 || bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 8) != 0)
        _exit(3);
    // Told only after listen(), so a parent that knows the path can connect at once.
    Tell(report, kListening, path);
    for (;;) {
        int fd = accept(listener, nullptr, nullptr);
        if (fd < 0) continue;
        Tell(report, kConnected);
        std::size_t sent = 0;
        while (sent < setUp.answer.size()) {
            // MSG_NOSIGNAL turns a client's early hang-up into an error, where SIGPIPE would end
            // the child.
            ssize_t n = send(fd, setUp.answer.data() + sent, setUp.answer.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        // Whatever the client says until it goes, or a moment without a word.
        char buffer[4096];
        for (;;) {
            pollfd readable{fd, POLLIN, 0};
            if (poll(&readable, 1, 2000) <= 0) break;
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            Tell(report, kBytes, std::string(buffer, static_cast<std::size_t>(n)));
        }
        close(fd);
    }
}

}  // namespace

FakeDoor::FakeDoor(const FakeDoorSetUp& setUp) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        close(pipeEnds[0]);
        Serve(setUp, pipeEnds[1]);
    }
    // With this copy open, the parent would never read end of file once the child is gone.
    close(pipeEnds[1]);
    report_ = pipeEnds[0];
    fcntl(report_, F_SETFL, fcntl(report_, F_GETFL) | O_NONBLOCK);
    WaitUntil({this}, [&] { return listening(); });
}

FakeDoor::~FakeDoor() {
    if (pid_ > 0) {
        // The child serves without end, so it has to be killed and can't remove its own socket
        // file; the parent unlinks it below.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (report_ >= 0) close(report_);
    if (!socketPath_.empty()) unlink(socketPath_.c_str());
}

void FakeDoor::drain() {
    if (report_ < 0) return;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(report_, buffer, sizeof buffer);
        if (n > 0) {
            pending_.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) {
            close(report_);
            report_ = -1;
        }
        break;
    }
    // A read can stop inside a record, so an incomplete one stays in pending_ for the next call.
    while (pending_.size() >= 5) {
        std::size_t length = 0;
        for (int i = 1; i <= 4; ++i) length = (length << 8) | static_cast<unsigned char>(pending_[i]);
        if (pending_.size() < 5 + length) break;
        std::string bytes = pending_.substr(5, length);
        switch (pending_[0]) {
        case kListening: socketPath_ = bytes; break;
        case kConnected: ++connections_; break;
        case kBytes: heard_ += bytes; break;
        }
        pending_.erase(0, 5 + length);
    }
}

std::string DoorFrame(int type, const std::string& body) {
    std::string frame;
    PutNumber(frame, static_cast<unsigned long>(type), 1);
    PutNumber(frame, body.size(), 2);
    return frame + body;
}

std::string StatusOfCall(pid_t pid, const std::string& callerName, const std::string& directory) {
    std::string body;
    PutNumber(body, static_cast<unsigned long>(pid), 4);
    PutNumber(body, 3, 4);   // node
    PutNumber(body, 60, 4);  // seconds on
    PutNumber(body, 0, 1);   // no console
    PutNumber(body, 0, 4);
    PutNumber(body, 0, 2);   // no views
    PutText(body, callerName);
    PutText(body, directory);
    return body;
}

std::string ScreenShowing(const std::string& text) {
    std::string cells(2000, ' ');
    // A text of up to 2000 bytes keeps the body at 2000 + 2000 + 3 + 4 = 4007 bytes, which
    // DoorFrame announces as 0F A7; a longer one would make the cells grow.
    cells.replace(0, text.size(), text);
    std::string body = cells + std::string(2000, '\x07');
    body += std::string{1, 1, 1};  // the cursor at the top left, shown
    PutNumber(body, 0, 4);         // no bells
    return body;
}

}  // namespace e2e
