#pragma once
// The door's commands for the consoles of running calls: a call that a BBS host started without a
// terminal listens for one (platform/attached_console.h), and these find it and attach to it.
#include "commands/command_table.h"

namespace commands {

// --nodes: the calls this user may attach to, one a line.
int ListCalls(const CommandArguments& arguments);
// --attach [NODE]: this terminal becomes the call's console.
int AttachToCall(const CommandArguments& arguments);
// --watch [NODE]: this terminal shows the call's screen and gives no keys.
int WatchCall(const CommandArguments& arguments);

}  // namespace commands
