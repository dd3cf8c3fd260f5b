#pragma once
// What the door says of its own use: the --help text, a command's usage line, and the one style of
// a usage message.
#include <string>
#include <string_view>

#include "commands/door_command.h"

namespace commands {

// The status of a command line the door cannot take.
constexpr int kMisused = 2;

// The whole --help text.
std::string HelpText();

// "norvika-door --watch [NODE]" for "--watch": the command's line of --help, or the door's own use
// for any other name.
std::string UsageOf(std::string_view command);

// The use of the command (empty: of the door) and a pointer to --help, on standard error.
void TellUsage(std::string_view command);

// A command line the door cannot take, told in the one style on standard error: what is wrong
// ("norvika-door --watch: ..." or "norvika-door: ..."), the use of the command, and a pointer to
// --help. `command` empty: the door's own command line. Returns kMisused.
int TellMisuse(std::string_view command, std::string_view problem);

// 0 for a command given no arguments; else the misuse told, for a command that takes none.
int RefuseArguments(std::string_view command, const CommandArguments& arguments);

}  // namespace commands
