#include "core/end_call.h"

#include <algorithm>
#include <string>

#include "core/door.h"

namespace core {
namespace {

// Closes the caller's line with DTR left raised, so that the host keeps the call. Inside the
// error handler a failing line is skipped.
void CloseCallerLine(Door& door) {
    if (!door.callerChannel) return;
    auto line = std::move(door.callerChannel);
    try {
        line->close();
    } catch (...) {
        // The call is over either way; the host takes the line back.
    }
}

}  // namespace

void CheckCarrier(Door& door) {
    if (IsLocalCall(door) || !door.callerChannel) return;
    if (door.callerChannel->carrierDetected()) return;

    auto& screen = door.screen;
    screen.setRegion(1, platform::kScreenRows);
    screen.clearRegion();
    for (int i = 0; i < 4; ++i) screen.newLine();
    screen.setColour(12, 0);
    int length = static_cast<int>(door.state.returnToName.size());
    screen.locate(screen.row(), std::max(1, (51 - length) / 2));
    screen.print("Carrier Dropped - Returning to " + door.state.returnToName);
    screen.newLine();
    ShutDown(door, CallEnding::CarrierLost);
}

void ShutDown(Door& door, CallEnding reason) {
    CloseCallerLine(door);
    door.platform.console.present(door.screen);
    CallEnding ending = door.failure.handling ? CallEnding::RunTimeError : reason;
    if (door.leaveAfterEnd) door.leaveAfterEnd(door, ending);
    throw CallEnded{ending};
}


}  // namespace core
