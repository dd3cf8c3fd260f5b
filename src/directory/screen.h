#pragma once
// Screens hand control to each other: a screen that is finished returns the screen to start next,
// from its top, and the door runs them one after another on a flat stack.
namespace startup { struct Door; }

namespace directory {

struct Screen;
using ScreenRoutine = Screen (*)(startup::Door&);
struct Screen {
    ScreenRoutine run;
};

// Runs screens until one ends the call.
[[noreturn]] void RunScreens(startup::Door& door, Screen first);

Screen MainMenu(startup::Door& door);
Screen AddEntry(startup::Door& door);
Screen ViewDirectory(startup::Door& door);
Screen SearchMenu(startup::Door& door);
Screen SearchByName(startup::Door& door);
Screen SearchByAreaCode(startup::Door& door);
Screen SearchByType(startup::Door& door);
// Writes the bulletins, says goodbye and ends the call.
[[noreturn]] Screen ExportBulletins(startup::Door& door);

}  // namespace directory
