#include "commands/command_table.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "startup/real_platform.h"
#include "commands/closest_name.h"

namespace commands {

// Each command's row, from its own file.
extern const DoorCommand kHelpCommand, kVersionCommand, kTestCommand, kListCommand, kAddCommand, kEditCommand,
    kRemoveCommand, kImportCommand, kExportCommand, kCheckCommand, kProbeCommand, kNodesCommand, kAttachCommand,
    kWatchCommand;

namespace {

bool Exists(const std::string& path) {
    struct stat status {};
    return !path.empty() && ::lstat(path.c_str(), &status) == 0;
}

}  // namespace

const std::vector<const DoorCommand*>& DoorCommands() {
    // Bash completion reads the options of each command from its line of --help: a line that starts
    // with a command names the command's options in brackets, and no description starts with "--".
    static const std::vector<const DoorCommand*> commands = {
        &kHelpCommand, &kVersionCommand, &kTestCommand, &kListCommand, &kAddCommand, &kEditCommand, &kRemoveCommand,
        &kImportCommand, &kExportCommand, &kCheckCommand, &kProbeCommand, &kNodesCommand, &kAttachCommand,
        &kWatchCommand,
    };
    return commands;
}

bool IsDoorCommand(int argc, char** argv, const std::string& commandTail) {
    if (argc < 2) return false;
    std::string_view first = argv[1];
    if (first.starts_with("--") || first == "-h" || first == "-V") return true;
    return first.starts_with('-') && !Exists(argv[1]) && !Exists(commandTail);
}

int NoConfigurationGiven() {
    if (!startup::TakeCapacityFromEnvironment()) return kMisused;
    // Nothing is set up, nothing is touched: the terminal gets the line as it is.
    std::fputs("NO CONFIGURATION FILE GIVEN\n", stdout);
    std::fflush(stdout);
    TellUsage("");
    return kMisused;
}

int RunDoorCommand(int argc, char** argv) {
    std::string_view name = argv[1];
    // --help and --version say what they say whatever the setting: they touch no directory.
    bool informs = name == "--help" || name == "--version" || name == "-h" || name == "-V";
    if (!informs && !startup::TakeCapacityFromEnvironment()) return kMisused;
    if (name == "-h") name = "--help";
    if (name == "-V") name = "--version";
    CommandArguments arguments(argv + 2, argv + argc);
    const DoorCommand* found = nullptr;
    for (const DoorCommand* command : DoorCommands())
        if (name == command->name()) found = command;
    if (found == nullptr) {
        std::string what = name.starts_with("--") ? "unknown command " : "unknown option ";
        std::vector<std::string_view> names;
        for (const DoorCommand* command : DoorCommands()) names.push_back(command->name());
        return TellMisuse("", what + argv[1] + DidYouMean(argv[1], names));
    }
    int status = found->run(arguments);
    // What the command says may go to a file or a pipe: a full disk or a closed pipe there is a failure.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "norvika-door %s: cannot write its output: %s\n", std::string(found->name()).c_str(),
                     errno != 0 ? std::strerror(errno) : "write error");
        return 1;
    }
    return status;
}

}  // namespace commands
