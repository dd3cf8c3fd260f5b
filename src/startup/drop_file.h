#pragma once
// The drop file the BBS leaves for the door, in the DOOR.SYS or the Wildcat layout, and the
// caller's line it describes.

namespace startup {

struct Door;

void ReadDropFile(Door& door);
void OpenCallerLine(Door& door);

}  // namespace startup
