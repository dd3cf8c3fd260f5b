#pragma once
// The drop file the BBS leaves for the door, in the DOOR.SYS or the Wildcat layout, and the
// caller's line it describes.
#include <string>

namespace startup {

struct Door;

void ReadDropFile(Door& door);
void OpenCallerLine(Door& door);

// The port-open text: port, speed and line settings, such as "COM1:2400,N,8,1,CS,DS,CD".
std::string PortOpenText(const Door& door);

}  // namespace startup
