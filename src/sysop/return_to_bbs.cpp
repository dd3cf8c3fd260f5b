// F10: the caller is sent back to the BBS.
#include <algorithm>
#include <string>

#include "core/door.h"
#include "core/end_call.h"
#include "console/close_door.h"
#include "console/output.h"
#include "sysop/hot_key_handlers.h"

namespace sysop {

// The text the interrupted work was about to print is dropped, and no bulletin is written. A caller
// who takes nothing gets only a moment for the goodbye: the call ends as the sysop asked.
void ReturnToBbs(core::Door& door) {
    using console::ConsoleColour;
    if (console::CallerLineOpen(door)) door.callerChannel->markEnding();
    console::EmptyLine(door);
    console::EmptyLine(door);
    const std::string& board = door.state.returnToName;
    // Centred over 37 columns; a name longer than that starts at the margin.
    int indent = std::max(0, (37 - static_cast<int>(board.size())) / 2);
    console::Print(door, std::string(static_cast<std::size_t>(indent), ' ') + "Sysop ", ConsoleColour::Yellow);
    console::Print(door, "has requested that you ", ConsoleColour::Red);
    console::Print(door, "return ", ConsoleColour::White);
    console::Print(door, "to ", ConsoleColour::Red);
    console::Print(door, board, ConsoleColour::Yellow);
    console::Print(door, " . . .", ConsoleColour::Yellow);
    console::EndLine(door);
    console::EmptyLine(door);
    console::CloseDoor(door, core::CallEnding::SentBack);
}

}  // namespace sysop
