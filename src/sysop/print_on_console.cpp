/*
 * Sets the screen's colour and then prints; the earlier colour is not restored, so a caller that
 * needs it sets it again.
 */
#include "sysop/print_on_console.h"

#include "core/door.h"
#include "console/output.h"

namespace sysop {

void PrintOnConsole(core::Door& door, std::string_view text, int foreground) {
    PrintOnConsole(door, text, foreground, door.screen.background());
}

void PrintOnConsole(core::Door& door, std::string_view text, int foreground, int background) {
    door.screen.setColour(foreground, background);
    console::ConsolePrint(door, text);
}

}  // namespace sysop
