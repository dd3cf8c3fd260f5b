#pragma once
// Waiting on the door without fixed sleeps: every pty the door writes to is read as its bytes come,
// so the door never blocks on a full pty while the test waits for something else.
#include <chrono>
#include <functional>
#include <vector>

namespace e2e {

// Generous enough for a loaded machine; a passing test never waits this long.
constexpr std::chrono::milliseconds kPatience{5000};

// Something with a descriptor to read whenever it has bytes.
class Endpoint {
public:
    virtual ~Endpoint() = default;
    // The descriptor to poll, or -1 once nothing more can come from it.
    virtual int descriptor() const = 0;
    // Takes every byte waiting without blocking.
    virtual void drain() = 0;
};

// Reads the endpoints until `done` holds or the timeout has passed; whether it held.
bool WaitUntil(const std::vector<Endpoint*>& endpoints, const std::function<bool()>& done,
               std::chrono::milliseconds timeout = kPatience);

}  // namespace e2e
