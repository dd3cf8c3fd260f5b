#pragma once
// The sysop's own lines: printed on the console alone, never sent to the caller.
#include <string_view>

namespace core { struct Door; }

namespace sysop {

// Prints at the cursor in a foreground colour, on the background the console has now.
void PrintOnConsole(core::Door& door, std::string_view text, int foreground);
// The same on a background colour of its own.
void PrintOnConsole(core::Door& door, std::string_view text, int foreground, int background);

}  // namespace sysop
