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

}  // namespace directory
