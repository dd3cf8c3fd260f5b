/*
 * Sets up a pty and the echo loop for its slave side. The master's opener reports failure to its
 * caller, while the two child functions leave through _exit, which skips the exit handlers and
 * stdio buffers copied by fork.
 */
#include "plain_programs.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace bench {

int OpenPtyMaster(std::string& slaveName) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128];
    // Stops at the first step that fails, closes a master already opened and leaves slaveName
    // untouched.
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
        if (master >= 0) ::close(master);
        return -1;
    }
    slaveName = name;
    return master;
}

int OpenRawSlave(const std::string& slaveName) {
    int fd = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) _exit(1);
    termios modes{};
    ::tcgetattr(fd, &modes);
    ::cfmakeraw(&modes);
    ::tcsetattr(fd, TCSANOW, &modes);
    return fd;
}

void EchoForever(int fd) {
    char buffer[4096];
    for (;;) {
        pollfd look{fd, POLLIN, 0};
        if (::poll(&look, 1, -1) < 0 && errno != EINTR) _exit(1);
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) _exit(0);
        if (::write(fd, buffer, static_cast<std::size_t>(n)) < 0) _exit(1);
    }
}

}  // namespace bench
