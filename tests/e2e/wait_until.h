#pragma once
// Waiting on the door without fixed sleeps: every pty the door writes to is read as its bytes come,
// so the door never blocks on a full pty while the test waits for something else.
#include <chrono>
#include <functional>
#include <vector>

namespace e2e {

// How long a test waits for a state: far above the time it takes on an idle machine, for a
// small, loaded one; a passing test never waits this long.
constexpr std::chrono::milliseconds kPatience{30000};

// How soon the door must have done what it does at once (end the call after a hang-up, a signal
// or the sysop's key): about a second on an idle machine, where it also gives the caller a second
// to read the goodbye. This leaves room for a loaded machine and stays well short of the door's
// ten-second waits (a stalled line, a drop file that does not come), which are what it tells apart.
constexpr std::chrono::milliseconds kPromptly{5000};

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
