#include "startup/door_commands.h"

#include <cstdio>
#include <string_view>

#include "core/program_identity.h"
#include "startup/directory_commands.h"
#include "startup/console_commands.h"

namespace startup {
namespace {

int PrintUsage(const CommandArguments&) {
    std::fputs("Usage: norvika-door LOCAL | CONFIGURATION-FILE | COMMAND\n"
               "Norvika Door, a directory of bulletin boards for the callers of a BBS.\n"
               "  LOCAL               a call at the console, nobody on the line\n"
               "  CONFIGURATION-FILE  the 8-line file that names the drop file of the BBS host\n"
               "                      (a name that starts with -- is given as ./--name)\n",
               stdout);
    for (const DoorCommand& command : DoorCommands()) std::printf("  %-18s  %s\n", command.name, command.summary);
    return 0;
}

int PrintVersion(const CommandArguments&) {
    std::printf("%s %s\n", core::kProgramName, core::kProgramVersion);
    return 0;
}

}  // namespace

const std::vector<DoorCommand>& DoorCommands() {
    static const std::vector<DoorCommand> commands = {
        {"--help", "print this and exit", PrintUsage},
        {"--version", "print the version and exit", PrintVersion},
        {"--list", "[--json] [--dir DIR]: the entries, the free places", ListDirectory},
        {"--remove", "N... [--yes] [--dir DIR]: remove entries N, such as 3 5-9", RemoveFromDirectory},
        {"--export", "[CONFIG] [--dir DIR]: write the bulletins now", ExportBulletinsNow},
        {"--check", "[--repair [--keep N]] [--dir DIR]: is NORVIKA.DAT sound?", CheckDirectoryFile},
        {"--nodes", "list the running calls a console may attach to", ListCalls},
        {"--attach", "[NODE] make this terminal the console of a running call", AttachToCall},
        {"--watch", "[NODE] show a running call's screen here, keys aside", WatchCall},
    };
    return commands;
}

int RunDoorCommand(int argc, char** argv) {
    std::string_view name = argv[1];
    CommandArguments arguments(argv + 2, argv + argc);
    for (const DoorCommand& command : DoorCommands())
        if (name == command.name) return command.run(arguments);
    std::fprintf(stderr, "norvika-door: unknown command %s (norvika-door --help lists the commands)\n", argv[1]);
    return 2;
}

}  // namespace startup
