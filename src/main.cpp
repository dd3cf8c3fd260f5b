// Norvika Door: a BBS directory door. The entry point runs one of the sysop's commands, or a call.
#include <string>

#include "startup/real_platform.h"
#include "startup/start_door.h"
#include "commands/command_table.h"

int main(int argc, char** argv) {
    std::string tail = startup::CommandTail(argc, argv);
    // The door's own commands come first: a first argument that starts with -- is never a path.
    if (commands::IsDoorCommand(argc, argv, tail)) return commands::RunDoorCommand(argc, argv);
    if (tail.empty()) return commands::NoConfigurationGiven();
    startup::RunCall(tail);
}
