/*
 * Opens a pty pair and plays the caller on its master; the slave stays open until the destructor.
 * drain gathers the door's bytes, send writes the other way, and a master of -1 marks a caller who
 * has hung up.
 */
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "e2e/caller_line.h"
#include "e2e/door_process.h"

namespace e2e {

CallerLine::CallerLine() {
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    devicePath_ = name;
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // Without O_NONBLOCK the loop in drain would wait in read instead of ending with EAGAIN.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

CallerLine::~CallerLine() {
    hangUp();
    if (slave_ >= 0) close(slave_);
}

termios CallerLine::modes() const {
    termios modes{};
    tcgetattr(slave_, &modes);
    return modes;
}

void CallerLine::send(const std::string& bytes) {
    if (master_ >= 0) WriteAll(master_, bytes);
}

int CallerLine::unread() const {
    int count = 0;
    if (master_ < 0 || ioctl(master_, FIONREAD, &count) != 0) return 0;
    return count;
}

void CallerLine::hangUp() {
    if (master_ < 0) return;
    // Bytes still in the line are taken before the close, unless stopReading came first.
    drain();
    if (master_ >= 0) close(master_);
    master_ = -1;
}

void CallerLine::drain() {
    if (master_ < 0 || !reading_) return;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
            received_.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN: nothing more for now. EIO cannot come while the test holds the slave open.
        return;
    }
}

}  // namespace e2e
