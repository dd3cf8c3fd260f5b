#include "platform/system/poll_waiter.h"

#include <poll.h>

#include <array>
#include <vector>

#include "platform/system/signals.h"
#include "platform/system/terminal_rescue.h"
#include "platform/system/waiter.h"

namespace platform {
namespace {

// The door waits on its console, its caller's line and the signal pipe: room for a few more
// without taking memory for each wait.
constexpr std::size_t kDescriptorsAtHand = 8;

// The last wait: which descriptors it looked at (the first few) and which it found readable.
struct LastWait {
    std::uint64_t number = 0;
    std::array<int, kDescriptorsAtHand> descriptors{};
    std::array<bool, kDescriptorsAtHand> readable{};
    std::size_t count = 0;
};
LastWait last;

void Remember(const pollfd* fds, nfds_t count, bool known) {
    ++last.number;
    last.count = 0;
    if (!known) return;
    for (nfds_t i = 0; i < count && last.count < kDescriptorsAtHand; ++i, ++last.count) {
        last.descriptors[last.count] = fds[i].fd;
        last.readable[last.count] = (fds[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
    }
}

}  // namespace

LastSighting LastWaitSaw(int descriptor) {
    for (std::size_t i = 0; i < last.count; ++i)
        if (last.descriptors[i] == descriptor) return {last.number, true, last.readable[i]};
    return {last.number, false, false};
}

// POLLIN is asked for; a hang-up or an error (POLLHUP, POLLERR) ends the wait all the same, and a
// signal ends it early (EINTR). Either way the next turn of the caller's loop sees what happened.
Sightings PollWaiter::wait(std::span<const int> descriptors, int timeoutMs) {
    // The rescue of the terminals is whole from the first wait on (terminal_rescue.h).
    CompleteTerminalRescue();
    std::array<pollfd, kDescriptorsAtHand> atHand;
    std::vector<pollfd> more;
    pollfd* fds = atHand.data();
    if (descriptors.size() + 1 > atHand.size()) {
        more.resize(descriptors.size() + 1);
        fds = more.data();
    }
    nfds_t count = 0;
    for (int fd : descriptors)
        if (fd >= 0) fds[count++] = pollfd{fd, POLLIN, 0};
    // A signal that came since the last look is in the wake-up pipe: the wait returns at once.
    int wake = SignalWakeDescriptor();
    if (wake >= 0) fds[count++] = pollfd{wake, POLLIN, 0};
    int ready = ::poll(fds, count, timeoutMs);
    Remember(fds, count, ready >= 0);
    // The pipe is read only when it holds something: a wait that a descriptor ended costs no more.
    if (wake >= 0 && (ready < 0 || (fds[count - 1].revents & POLLIN))) ClearSignalWake();

    Sightings seen;
    if (ready < 0) return seen;
    seen.known = true;
    nfds_t at = 0;
    for (std::size_t place = 0; place < descriptors.size(); ++place) {
        if (descriptors[place] < 0) continue;
        short events = fds[at++].revents;
        seen.note(place, Readiness{(events & POLLIN) != 0, (events & (POLLHUP | POLLERR | POLLNVAL)) != 0});
    }
    return seen;
}

bool PollWaiter::terminationRequested() const { return TerminationSignalled(); }

bool PollWaiter::hangUpSignalled() const { return CallerGoneSignalled(); }

}  // namespace platform
