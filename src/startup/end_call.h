#pragma once
// Every way a call ends: the carrier watch, the orderly goodbye and the last step.
namespace startup {

struct Door;

void CheckCarrier(Door& door);
[[noreturn]] void ShutDown(Door& door);
[[noreturn]] void CloseDoor(Door& door);

}  // namespace startup
