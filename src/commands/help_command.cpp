// norvika-door --help (-h): what the door takes, its commands and its settings.
#include <cstdio>

#include "commands/command_table.h"

namespace commands {
namespace {

int PrintUsage(const CommandArguments& arguments) {
    if (int misused = RefuseArguments("--help", arguments)) return misused;
    std::fputs(HelpText().c_str(), stdout);
    return 0;
}

}  // namespace

extern const DoorCommand kHelpCommand{"--help", "print this help and exit (also -h)", PrintUsage};

}  // namespace commands
