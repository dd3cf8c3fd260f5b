#pragma once
// The carrier watch and the last step of every call.
#include "core/call_ending.h"

namespace core {

struct Door;

void CheckCarrier(Door& door);
// The last step of every call: the caller's line closed with DTR raised, the console drawn, and
// the call over for the reason given (inside the run-time error handler, always that reason):
// the door's leaveAfterEnd takes it from there where it is set, else CallEnded unwinds to RunDoor.
[[noreturn]] void ShutDown(Door& door, CallEnding reason);

}  // namespace core
