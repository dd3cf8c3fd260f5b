/*
 * Prints two coloured lines, the first naming the program, then passes the reason to ShutDown,
 * which must not return to CloseDoor.
 */
#include "console/close_door.h"

#include "core/door.h"
#include "core/end_call.h"
#include "console/output.h"

namespace console {

void CloseDoor(core::Door& door, core::CallEnding reason) {
    Print(door, "Closing ", ConsoleColour::Cyan);
    Print(door, door.state.programName, ConsoleColour::Yellow);
    EndLine(door);
    Print(door, "Now Returning to BBS", ConsoleColour::Green);
    EndLine(door);
    core::ShutDown(door, reason);
}

}  // namespace console
