#pragma once
// The door's own commands: a first argument that starts with "--" is one of them, never a path.
#include <string>
#include <string_view>
#include <vector>

namespace commands {

// A command's arguments after its name, as given.
using CommandArguments = std::vector<std::string>;

struct DoorCommand {
    const char* name;     // "--help"
    const char* summary;  // its arguments and what it does, in short
    int (*run)(const CommandArguments& arguments);
};

// Every command, in the order the usage text lists them.
const std::vector<DoorCommand>& DoorCommands();

// One line of --help: the command with its arguments, and what it does.
struct HelpLine {
    std::string_view use;  // "--list [--json] [--dir DIR]"
    std::string_view does;
};

// The commands as --help lists them, in its order.
const std::vector<HelpLine>& CommandHelp();

// The whole --help text.
std::string HelpText();

// "--watch [NODE]" for "--watch": the command's line of --help, or the door's own use for any other name.
std::string UsageOf(std::string_view command);

// The use of the command (empty: of the door) and a pointer to --help, on standard error.
void TellUsage(std::string_view command);

// A command line the door cannot take, told in the one style on standard error: what is wrong
// ("norvika-door --watch: ..." or "norvika-door: ..."), the use of the command, and a pointer to
// --help. `command` empty: the door's own command line. Returns the status of a misuse, 2.
int TellMisuse(std::string_view command, std::string_view problem);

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
