#include "platform/curses_console.h"
#include "platform/factories.h"

namespace platform {

// The curses console decides for itself, at first use, whether it has a terminal to draw on.
std::unique_ptr<Console> MakeConsole(bool stdioMayBeCallersLine) {
    return std::make_unique<CursesConsole>(stdioMayBeCallersLine);
}

}  // namespace platform
