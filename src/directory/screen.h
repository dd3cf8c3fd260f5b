#pragma once
// Screens hand control to each other: a screen that is finished returns the screen to start next,
// from its top, and the door runs them one after another on a flat stack.
namespace core { struct Door; }

namespace directory {

struct Screen;
using ScreenRoutine = Screen (*)(core::Door&);
struct Screen {
    ScreenRoutine run;
};

// Runs screens until one ends the call.
[[noreturn]] void RunScreens(core::Door& door, Screen first);

Screen MainMenu(core::Door& door);
// The main menu under a line saying that the directory has no room for another board.
Screen FullDirectoryMenu(core::Door& door);
Screen AddEntry(core::Door& door);
Screen ViewDirectory(core::Door& door);
Screen SearchMenu(core::Door& door);
Screen SearchByName(core::Door& door);
Screen SearchByAreaCode(core::Door& door);
Screen SearchByType(core::Door& door);
// Writes the bulletins, says goodbye and ends the call.
[[noreturn]] Screen ExportBulletins(core::Door& door);

}  // namespace directory
