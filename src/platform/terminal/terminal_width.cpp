/*
 * Asks the system about a descriptor; a failed size query and a reported width of zero both count
 * as no width.
 */
#include "platform/terminal/terminal_width.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

bool IsTerminal(int descriptor) { return ::isatty(descriptor) != 0; }

std::optional<std::size_t> TerminalColumns(int descriptor) {
    winsize size{};
    if (!IsTerminal(descriptor) || ::ioctl(descriptor, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::nullopt;
    return size.ws_col;
}

}  // namespace platform
