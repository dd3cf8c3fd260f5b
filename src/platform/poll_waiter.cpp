#include <poll.h>

#include "platform/waiter.h"

namespace platform {

void PollWaiter::wait(const std::vector<int>& descriptors, int timeoutMs) {
    std::vector<pollfd> fds;
    for (int fd : descriptors)
        if (fd >= 0) fds.push_back(pollfd{fd, POLLIN, 0});
    // A signal ends the wait early (EINTR); the next turn of the caller's loop sees its effect.
    ::poll(fds.data(), fds.size(), timeoutMs);
}

}  // namespace platform
