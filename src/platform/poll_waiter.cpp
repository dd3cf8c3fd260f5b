#include <poll.h>

#include "platform/signals.h"
#include "platform/waiter.h"

namespace platform {

// POLLIN is asked for; a hang-up or an error (POLLHUP, POLLERR) ends the wait all the same, and a
// signal ends it early (EINTR). Either way the next turn of the caller's loop sees what happened.
void PollWaiter::wait(const std::vector<int>& descriptors, int timeoutMs) {
    std::vector<pollfd> fds;
    for (int fd : descriptors)
        if (fd >= 0) fds.push_back(pollfd{fd, POLLIN, 0});
    // A signal that came since the last look is in the wake-up pipe: the wait returns at once.
    if (SignalWakeDescriptor() >= 0) fds.push_back(pollfd{SignalWakeDescriptor(), POLLIN, 0});
    ::poll(fds.data(), fds.size(), timeoutMs);
    ClearSignalWake();
}

bool PollWaiter::terminationRequested() const { return TerminationSignalled(); }

bool PollWaiter::hangUpSignalled() const { return CallerGoneSignalled(); }

}  // namespace platform
