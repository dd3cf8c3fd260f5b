#pragma once
// Console output: every piece the caller and the sysop see, mirrored to both, with colour,
// paging and the checkpoint of every finished line.
#include <string_view>

#include "console/console_colour.h"

namespace core { struct Door; }

namespace console {

void PrintColoured(core::Door& door, ConsoleColour colour);
void EndLine(core::Door& door);
// Ends the piece printed so far where the line stands, without a line end: every checkpoint of a
// line end but the carriage return.
void EndPiece(core::Door& door);
// An empty line: outputText emptied, then EndLine.
void EmptyLine(core::Door& door);
void ClearScreen(core::Door& door);
// A line of its own for a notice of the call clock or the inactivity watch.
void ShowNotice(core::Door& door, std::string_view notice);
void FlushOutput(core::Door& door);

// Convenience for screens: outputText = text, then PrintColoured.
void Print(core::Door& door, std::string_view text, ConsoleColour colour);

// Whether anything may be sent to the caller: not local, and the line is open.
bool CallerLineOpen(const core::Door& door);
// Sends bytes to the caller when the line is open. Inside the error handler a failing send is
// skipped.
void SendToCaller(core::Door& door, std::string_view bytes);
// Prints on the console alone, at the cursor, in the current colour.
void ConsolePrint(core::Door& door, std::string_view bytes);

}  // namespace console
