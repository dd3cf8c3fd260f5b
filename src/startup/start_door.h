#pragma once
// The door's entry: the command line, the configuration, the caller's line, the title screen.
#include <string>

#include "core/call_ending.h"

namespace core { struct Door; }

namespace startup {

// The bulletins of a LOCAL call, in the current directory: there is no configuration to name them.
inline constexpr const char* kLocalPlainBulletin = "NORVIKA.BBS";
inline constexpr const char* kLocalAnsiBulletin = "NORVIKA.SCR";

// The command tail as the door takes it: the arguments joined by one blank, leading blanks removed.
std::string CommandTail(int argc, const char* const argv[]);

// Runs the whole call and returns how it ended (core::ExitStatusFor gives the exit status).
core::CallEnding RunDoor(core::Door& door, const std::string& commandTail);

// What the console learns when a call has ended: its last screen, and how the call ended.
void TellConsoleCallEnded(core::Door& door, core::CallEnding ending);

// Start-up up to the time limit: the command line, the configuration and the drop file (or the
// local defaults), the caller's line, the console, the hot keys and the control texts.
void SetUpCall(core::Door& door, const std::string& commandTail);

// The start-up steps; never returns.
[[noreturn]] void StartDoor(core::Door& door, const std::string& commandTail);

void ReadConfigurationFile(core::Door& door, const std::string& path);
void ShowTitleScreen(core::Door& door);

}  // namespace startup
