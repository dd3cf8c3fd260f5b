#pragma once
// What the sysop's hot keys do, and the status bar the shell leaves behind.
namespace core { struct Door; }

namespace sysop {

// Draws the two black-on-white rows at the bottom of the console and keeps later output above them.
void ShowStatusBar(core::Door& door);

// ALT-D: the sysop's command interpreter, and back to the interrupted work.
void ShellToDos(core::Door& door);
// F10: sends the caller back to the BBS; the call ends here.
[[noreturn]] void ReturnToBbs(core::Door& door);
// F2: the caller's statistics on the console, while the caller is asked to wait.
void ShowUserStats(core::Door& door);
// F7: the sysop and the caller type to each other until either presses ESC.
void ChatMode(core::Door& door);

}  // namespace sysop
