#pragma once
// The sysop's commands that look after the directory without a call, each a row of the door's
// command table.
#include "startup/door_commands.h"

namespace startup {

int ListDirectory(const CommandArguments& arguments);    // --list [--json]
int RemoveFromDirectory(const CommandArguments& arguments);  // --remove N [--yes]
int ExportBulletinsNow(const CommandArguments& arguments);   // --export [CONFIG]
int CheckDirectoryFile(const CommandArguments& arguments);   // --check [--repair]
int EditEntry(const CommandArguments& arguments);            // --edit N [FIELD=VALUE ...]
int AddEntry(const CommandArguments& arguments);             // --add [FIELD=VALUE ...]
int ImportEntries(const CommandArguments& arguments);        // --import FILE|- [--dry-run]
int ProbeBoards(const CommandArguments& arguments);          // --probe [--timeout S] [--parallel N] [--quiet]

}  // namespace startup
