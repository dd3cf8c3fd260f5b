// norvika-door --version (-V): the name, the version and the licence.
#include <cstdio>

#include "core/program_identity.h"
#include "commands/command_table.h"

namespace commands {
namespace {

int PrintVersion(const CommandArguments& arguments) {
    // A refusal returns before anything reaches standard output, with kMisused as the command's
    // status.
    if (int misused = RefuseArguments("--version", arguments)) return misused;
    std::printf("%s %s\n"
                "Licence: MIT. Free to use, copy, change and pass on, with no warranty;\n"
                "the licence text is in the package's copyright file.\n",
                core::kProgramName, core::kProgramVersion);
    return 0;
}

}  // namespace

// A const at namespace scope is private to its source file by default; extern lets the other
// source files link to this row.
extern const DoorCommand kVersionCommand{"--version", "print the version and licence, exit (also -V)", PrintVersion};

}  // namespace commands
