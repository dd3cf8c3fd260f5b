#pragma once
// The door's own commands: a first argument that starts with "--" is one of them, never a path.
// Adding a command is adding its file, which exports its row, and naming the row in the table.
#include <string>
#include <vector>

#include "commands/door_command.h"
#include "commands/usage.h"

namespace commands {

// Every command, in the order --help lists them.
const std::vector<const DoorCommand*>& DoorCommands();

// An empty command tail: "NO CONFIGURATION FILE GIVEN" and the door's use; the status of a misuse.
int NoConfigurationGiven();

// Runs the command that argv[1] names ("-h" and "-V" are --help and --version), with the rest of
// the arguments; an unknown command is a misuse. What the command printed that could not be
// written out (a full disk, a closed pipe) makes the status 1.
int RunDoorCommand(int argc, char** argv);

// Whether the first argument of the command line is one of the door's own commands or options
// rather than the start of a configuration file's path: "--" and "-h", "-V" always are; any other
// that starts with "-" is, unless a file of that name (or of the whole command tail) exists.
bool IsDoorCommand(int argc, char** argv, const std::string& commandTail);

}  // namespace commands
