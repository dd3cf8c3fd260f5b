#pragma once
// The sysop's hot keys: armed once at start-up, acted on at the door's key checkpoints.
namespace core { struct Door; }

namespace console {

// A key checkpoint: a pressed hot key runs its handler here, unless that handler is running.
void KeyCheckpoint(core::Door& door);

// The checkpoint of a wait that lets no other work run: the host's request to end, and the hot
// keys that end the call (F10). Other presses are noted and wait for the next KeyCheckpoint.
void EndingKeyCheckpoint(core::Door& door);

// Whether the call must end at once: the host asked for it, or the sysop's terminal hung up on a
// local call.
bool EndRequested(const core::Door& door);
// Ends the call there and then when its end is requested; every wait of the door looks at it.
void EndIfRequested(core::Door& door);

}  // namespace console
