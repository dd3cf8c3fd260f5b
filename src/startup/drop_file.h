#pragma once
// The drop file the BBS leaves for the door, in the DOOR.SYS, the Wildcat or the DOOR32.SYS
// layout, and the caller's line it describes.

#include <string>

namespace core { struct Door; }

namespace startup {

void ReadDropFile(core::Door& door);
// The node number of a drop file's line: its numeric value, 0 when it is none a node can be.
int NodeNumber(const std::string& text);
void OpenCallerLine(core::Door& door);
// The port-open text of the caller's line: port, speed and line settings, such as "COM1:2400,N,8,1,CS,DS,CD".
std::string PortOpenText(const core::Door& door);

}  // namespace startup
