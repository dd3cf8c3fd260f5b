/*
 * Builds the --help text and words the complaints about a bad command line. The help page and the
 * one-line usages both read the rows of DoorCommands(), so a command's use is written once, in its
 * own row. A refusal runs from RefuseArguments or a command's own check into TellMisuse, which
 * prints the problem, has TellUsage add the line UsageOf finds, and returns the status to hand
 * back. HelpText only returns its string, while the refusals go to standard error.
 */
#include "commands/usage.h"

#include <cstdio>

#include "directory/directory_entry.h"
#include "commands/command_table.h"
#include "commands/entry_text.h"

namespace commands {
namespace {

// The door's own use, as the usage lines of --help give it.
constexpr std::string_view kDoorUse = "norvika-door LOCAL | CONFIGURATION-FILE | COMMAND [ARGUMENT]...";

// Where the description column of --help starts, and the widest use that still fits before it.
constexpr std::size_t kUseColumn = 2;
constexpr std::size_t kDescriptionColumn = 34;

// Adds one row with the description starting at column 34. A left text of up to 30 characters
// shares the row (2 + 30 + 2 = 34); one of 31 gets a line to itself and the description goes below
// it.
void AppendColumns(std::string& text, std::string_view left, std::string_view right) {
    std::string line(kUseColumn, ' ');
    line += left;
    // The 2 keeps at least two spaces between the columns. It also means the resize below can only
    // pad, never cut the left text.
    if (line.size() + 2 > kDescriptionColumn) {
        text += line + "\n";
        line.clear();
    }
    line.resize(kDescriptionColumn, ' ');
    text += line;
    text += right;
    text += "\n";
}

}  // namespace

std::string HelpText() {
    std::string text =
        "Usage: norvika-door LOCAL\n"
        "       norvika-door CONFIGURATION-FILE\n"
        "       norvika-door COMMAND [ARGUMENT]...\n"
        "Norvika Door, a directory of bulletin boards for the callers of a BBS.\n"
        "\n";
    AppendColumns(text, "LOCAL", "a call at the console, nobody on the line");
    AppendColumns(text, "CONFIGURATION-FILE", "a call from the BBS host: its 8-line file");
    AppendColumns(text, "", "(a name starting with - is given as ./-name)");
    text += "\nCommands (DIR: the folder of NORVIKA.DAT, else the current one):\n";
    for (const DoorCommand* command : DoorCommands()) {
        // A description of several lines goes on under itself.
        std::string_view use = command->use, does = command->does;
        // Each pass prints one line of the description and then empties the use, so that only the
        // first row carries it. What follows the last newline is left for the call after the loop.
        for (std::size_t end; (end = does.find('\n')) != std::string_view::npos; use = "") {
            AppendColumns(text, use, does.substr(0, end));
            does.remove_prefix(end + 1);
        }
        AppendColumns(text, use, does);
    }
    // The space after the newline joins the one put before each name, which indents the list by
    // two.
    text += "\nFields of FIELD=VALUE, named as --list --json names them, and their widths:\n ";
    // The list is closed at the notes field, not at the end of the loop, so notes has to stay the
    // last of NamedFields().
    for (const NamedField& named : NamedFields())
        text += " " + std::string(named.name) + " " + std::to_string(directory::LayoutOf(named.field).width) +
                (named.field == directory::Field::notes ? "\n" : ",");
    text += "  (baud holds 9600; write a faster line as 14.4, 33.6 or 56k)\n";
    text += "\nEnvironment:\n";
    AppendColumns(text, "NORVIKA_COM1, NORVIKA_COM2", "the devices of COM1 and COM2, or stdio");
    AppendColumns(text, "", "(default /dev/ttyS0 and /dev/ttyS1)");
    AppendColumns(text, "NORVIKA_CALLER_CHARSET", "the caller's character set: unset for code");
    AppendColumns(text, "", "page 437, utf-8, utf-8-input (a host that");
    AppendColumns(text, "", "converts the output: typing read as UTF-8),");
    AppendColumns(text, "", "or auto (ask the terminal)");
    AppendColumns(text, "NORVIKA_CONSOLE", "none: no console here; one may attach later");
    AppendColumns(text, "NORVIKA_RUN_DIR", "the folder of the calls' console sockets");
    AppendColumns(text, "", "(else $XDG_RUNTIME_DIR/norvika-door)");
    AppendColumns(text, "NORVIKA_CAPACITY", "how many entries the directory holds (9;");
    AppendColumns(text, "", "up to 999)");
    text += "\nSee norvika-door(1) for the files, the exit statuses and the error numbers.\n";
    return text;
}

std::string UsageOf(std::string_view command) {
    // The empty test keeps a call without a command from matching a row, so it falls through to
    // the door's own use.
    for (const DoorCommand* row : DoorCommands())
        if (!command.empty() && row->name() == command) return "norvika-door " + std::string(row->use);
    return std::string(kDoorUse);
}

void TellUsage(std::string_view command) {
    std::fprintf(stderr, "usage: %s\nTry 'norvika-door --help' for more information.\n", UsageOf(command).c_str());
}

int TellMisuse(std::string_view command, std::string_view problem) {
    std::string who = command.empty() ? "norvika-door" : "norvika-door " + std::string(command);
    // A string_view need not end in a null character, so its length is passed along with it.
    std::fprintf(stderr, "%s: %.*s\n", who.c_str(), static_cast<int>(problem.size()), problem.data());
    TellUsage(command);
    return kMisused;
}

// Returns 0 when the command may go on, so a caller can test the result and return it as it is.
// Only the first argument is named.
int RefuseArguments(std::string_view command, const CommandArguments& arguments) {
    if (arguments.empty()) return 0;
    return TellMisuse(command, "unexpected argument " + arguments.front());
}

}  // namespace commands
