#pragma once
// The door's entry: the command line, the configuration, the caller's line, the title screen.
#include <string>

namespace core { struct Door; }

namespace startup {

// The bulletins of a LOCAL call, in the current directory: there is no configuration to name them.
inline constexpr const char* kLocalPlainBulletin = "NORVIKA.BBS";
inline constexpr const char* kLocalAnsiBulletin = "NORVIKA.SCR";

// The command tail as the door takes it: the arguments joined by one blank, leading blanks removed.
std::string CommandTail(int argc, const char* const argv[]);

// Runs the whole call and returns the exit status: 0 for every ending of a call, 1 after the
// run-time error handler, 2 for an empty command line.
int RunDoor(core::Door& door, const std::string& commandTail);

// The start-up steps; never returns.
[[noreturn]] void StartDoor(core::Door& door, const std::string& commandTail);

void ReadConfigurationFile(core::Door& door, const std::string& path);
void ShowTitleScreen(core::Door& door);

}  // namespace startup
