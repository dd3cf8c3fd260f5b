#pragma once
// What a wait saw of the descriptors it waited on when it ended.
#include <cstddef>
#include <cstdint>

namespace platform {

// One descriptor.
struct Readiness {
    // Bytes to read, or the end of the file.
    bool readable = false;
    // The far side has gone (POLLHUP or POLLERR), or the descriptor is not open.
    bool hungUp = false;
};

// Every descriptor of one wait, by its place in the order given (the first 32 of them).
struct Sightings {
    static constexpr std::size_t kMost = 32;
    // False when the wait cannot tell: a signal cut it short, or the waiter does not look.
    bool known = false;
    std::uint32_t readable = 0;
    std::uint32_t hungUp = 0;

    void note(std::size_t place, Readiness seen) {
        if (place >= kMost) return;
        if (seen.readable) readable |= std::uint32_t{1} << place;
        if (seen.hungUp) hungUp |= std::uint32_t{1} << place;
    }
    Readiness of(std::size_t place) const {
        if (place >= kMost) return {};
        return {((readable >> place) & 1) != 0, ((hungUp >> place) & 1) != 0};
    }
};

}  // namespace platform
