#pragma once
// The one wait of the door: block until a descriptor has something or the time is up.
#include <vector>

namespace platform {

class Waiter {
public:
    virtual ~Waiter() = default;
    // Blocks until one of the descriptors is readable (or hung up), a signal arrives, or
    // timeoutMs have passed. Descriptors of -1 are left out.
    virtual void wait(const std::vector<int>& descriptors, int timeoutMs) = 0;
    // Whether the host has asked the door to end (SIGTERM): the call then ends at the next checkpoint.
    virtual bool terminationRequested() const { return false; }
};

class PollWaiter final : public Waiter {
public:
    void wait(const std::vector<int>& descriptors, int timeoutMs) override;
    bool terminationRequested() const override;
};

}  // namespace platform
