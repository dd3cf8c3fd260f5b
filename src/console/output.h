#pragma once
// Console output: every piece the caller and the sysop see, mirrored to both, with colour,
// paging and the checkpoint of every finished line.
#include <string_view>

#include "console/console_colour.h"

namespace startup { struct Door; }

namespace console {

void PrintColoured(startup::Door& door, ConsoleColour colour);
void EndLine(startup::Door& door);
// An empty line: outputText emptied, then EndLine.
void EmptyLine(startup::Door& door);
void ClearScreen(startup::Door& door);
void ShowNotice(startup::Door& door);
void FlushOutput(startup::Door& door);

// Convenience for screens: outputText = text, then PrintColoured.
void Print(startup::Door& door, std::string_view text, ConsoleColour colour);

// Whether anything may be sent to the caller: not local, and the line is open.
bool CallerLineOpen(const startup::Door& door);
// Sends bytes to the caller when the line is open. Inside the error handler a failing send is
// skipped.
void SendToCaller(startup::Door& door, std::string_view bytes);
// Prints on the console alone, at the cursor, in the current colour.
void ConsolePrint(startup::Door& door, std::string_view bytes);

}  // namespace console
