#pragma once
// The one wait of the door: block until a descriptor has something or the time is up.
#include <span>

#include "platform/system/readiness.h"

namespace platform {

// Ends a wait outside the door's loop (such as a read of a start-up file) when a signal that ends
// the call arrives: the host asked the door to end, or the line hung up.
struct WaitInterrupted {};

class Waiter {
public:
    virtual ~Waiter() = default;
    // Blocks until one of the descriptors is readable (or hung up), a signal arrives, or
    // timeoutMs have passed. Descriptors of -1 are left out. Answers what the wait saw of each
    // descriptor, so that nobody need look again.
    virtual Sightings wait(std::span<const int> descriptors, int timeoutMs) = 0;
    // Whether the host has asked the door to end (SIGTERM): the call then ends at the next checkpoint.
    virtual bool terminationRequested() const { return false; }
    // Whether a hang-up (SIGHUP, SIGPIPE) has been signalled. With a caller on the line it shows as
    // the carrier lost; in a local call it means the sysop's terminal has gone.
    virtual bool hangUpSignalled() const { return false; }
};

class PollWaiter final : public Waiter {
public:
    Sightings wait(std::span<const int> descriptors, int timeoutMs) override;
    bool terminationRequested() const override;
    bool hangUpSignalled() const override;
};

}  // namespace platform
