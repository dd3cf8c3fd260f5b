#pragma once
// The drop file the BBS leaves for the door, in the DOOR.SYS, the Wildcat or the DOOR32.SYS
// layout, and the caller's line it describes.

namespace core { struct Door; }

namespace startup {

void ReadDropFile(core::Door& door);
void OpenCallerLine(core::Door& door);

}  // namespace startup
