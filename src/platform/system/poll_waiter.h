#pragma once
// What the door's last wait in poll() saw of a descriptor, for a part that would otherwise look
// at it again after every wake (the console socket's epoll set, among the others).
#include <cstdint>

namespace platform {

struct LastSighting {
    std::uint64_t wait = 0;  // the number of that wait, from 1; 0 before the first
    bool looked = false;     // the wait looked at the descriptor, and poll() said what it found
    bool readable = false;   // something to read there, or a hang-up, when the wait ended
};

// The last PollWaiter wait as it saw descriptor.
LastSighting LastWaitSaw(int descriptor);

}  // namespace platform
