// The real console: the sysop's own terminal when the door has one, else one that attaches.
#include "platform/attach/sysop_console.h"
#include "platform/factories.h"

namespace platform {

// The curses console decides for itself, at first use, whether it has a terminal to draw on; a
// call without one listens for a terminal to attach once it offers itself.
std::unique_ptr<Console> MakeConsole(bool stdioMayBeCallersLine) {
    return std::make_unique<SysopConsole>(stdioMayBeCallersLine);
}

}  // namespace platform
