// One turn of a waiting loop: draw, flush, block until something can change.
#include <algorithm>
#include <array>
#include <cmath>

#include "core/door.h"
#include "console/prompts.h"

namespace console {
namespace {

// Nothing else can change while nobody types: look at the clock once a minute all the same, so
// that the count of midnights stays right.
constexpr int kLongestWaitMs = 60000;

int Shorter(int a, int b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return std::min(a, b);
}

}  // namespace

void WaitForNextTurn(core::Door& door, double secondsUntilDeadline) {
    auto& console = door.platform.console;
    // The caller's bytes go first: the console (a terminal attached from elsewhere among them,
    // woken by the new screen) does not stand between a caller's key and its echo.
    if (door.callerChannel) door.callerChannel->flush();
    console.present(door.screen);
    // The console's keyboard, then the caller's line.
    std::array<int, 2> descriptors{console.waitDescriptor(), -1};
    int timeout = kLongestWaitMs;
    timeout = Shorter(timeout, console.keyTimeoutMs());
    // A hot key read while the turn looked for an ordinary key is served at the next turn's checkpoint.
    if (console.trappedKeyWaiting()) timeout = 0;
    if (door.callerChannel) {
        descriptors[1] = door.callerChannel->waitDescriptor();
        timeout = Shorter(timeout, door.callerChannel->carrierPollMs());
    }
    if (secondsUntilDeadline >= 0) {
        // The time of day moves in whole seconds: wake just after the deadline has passed.
        timeout = Shorter(timeout, static_cast<int>(std::ceil(secondsUntilDeadline + 1) * 1000));
    }
    platform::Sightings seen = door.platform.waiter.wait(descriptors, timeout);
    // The line learns what the wait saw of it: bytes to read or a hang-up, or neither.
    if (door.callerChannel && seen.known) door.callerChannel->noteWait(seen.of(1));
}

}  // namespace console
