#pragma once
// --test CONFIG: a host's set-up checked as a call reads it, before a caller finds what is wrong.
#include "commands/command_table.h"

namespace commands {

// Reads the configuration and the drop file with the call's own readers, opens no line and writes
// nothing, and says for each check whether it passed and what to do when not. 0 when a call would
// start and end well, 1 when not, 2 for a command line it cannot take.
int CheckSetUp(const CommandArguments& arguments);

}  // namespace commands
