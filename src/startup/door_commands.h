#pragma once
// The door's own commands: a first argument that starts with "--" is one of them, never a path.
#include <string>
#include <vector>

namespace startup {

// A command's arguments after its name, as given.
using CommandArguments = std::vector<std::string>;

struct DoorCommand {
    const char* name;     // "--help"
    const char* summary;  // one line of the usage text
    int (*run)(const CommandArguments& arguments);
};

// Every command, in the order the usage text lists them.
const std::vector<DoorCommand>& DoorCommands();

// Runs the command that argv[1] names, with the rest of the arguments; an unknown command is a
// message on standard error and status 2.
int RunDoorCommand(int argc, char** argv);

}  // namespace startup
