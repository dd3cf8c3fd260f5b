#pragma once
// What a wait saw of one descriptor when it ended.

namespace platform {

struct Readiness {
    // Bytes to read, or the end of the file.
    bool readable = false;
    // The far side has gone (POLLHUP or POLLERR), or the descriptor is not open.
    bool hungUp = false;
};

}  // namespace platform
