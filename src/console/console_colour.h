#pragma once
// The seven bright colours of the door, each a console colour number and an ANSI code for the caller.
#include <string_view>

namespace core { struct Door; }

namespace console {

enum class ConsoleColour { Blue, Green, Cyan, Red, Magenta, Yellow, White };

// 9 to 15, on black.
int ConsoleNumber(ConsoleColour colour);
// The code after ESC: "[1;34;40m" and so on.
std::string_view AnsiCodeTail(ConsoleColour colour);

void SetAnsiCodes(core::Door& door);
void ClearAnsiCodes(core::Door& door);

}  // namespace console
