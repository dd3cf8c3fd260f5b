#include <poll.h>

#include "e2e/wait_until.h"

namespace e2e {
namespace {

// Short enough to notice the door's exit promptly; poll() wakes at once when bytes come.
constexpr int kTurnMs = 10;

}  // namespace

bool WaitUntil(const std::vector<Endpoint*>& endpoints, const std::function<bool()>& done,
               std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        for (Endpoint* endpoint : endpoints) endpoint->drain();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::vector<pollfd> descriptors;
        for (Endpoint* endpoint : endpoints)
            if (endpoint->descriptor() >= 0) descriptors.push_back({endpoint->descriptor(), POLLIN, 0});
        poll(descriptors.data(), descriptors.size(), kTurnMs);
    }
}

}  // namespace e2e
