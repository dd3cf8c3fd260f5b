/*
 * Matches the first argument against a table of commands, runs the row it names, and words the
 * help and misuse messages. IsDoorCommand decides whether the first argument is a command at all.
 * RunDoorCommand then finds the row, passes on the remaining arguments and turns a failed write to
 * standard output into status 1. DoorCommands ties names to functions, while CommandHelp holds the
 * text for --help and for the usage line after a mistake. A new command therefore needs a row in
 * both tables.
 */
#include "startup/door_commands.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/program_identity.h"
#include "startup/console_commands.h"
#include "startup/directory_commands.h"
#include "startup/set_up_check.h"

namespace startup {
namespace {

// The status TellMisuse returns, kept apart from the 1 that RunDoorCommand gives when the output
// cannot be written.
constexpr int kMisused = 2;

// The door's own use, as the usage lines of --help give it.
constexpr std::string_view kDoorUse = "norvika-door LOCAL | CONFIGURATION-FILE | COMMAND [ARGUMENT]...";

// Where the description column of --help starts, and the widest use that still fits before it.
constexpr std::size_t kUseColumn = 2;
constexpr std::size_t kDescriptionColumn = 34;

// Adds one row of two columns. A use of up to 30 characters shares its line with the description,
// as 2 of indent, 30 of text and 2 of gap make 34. "--list [--json] [--dir DIR]" has 27 and fits;
// "--add [FIELD=VALUE...] [--dir DIR]" has 34 and gets a line to itself.
void AppendColumns(std::string& text, std::string_view left, std::string_view right) {
    std::string line(kUseColumn, ' ');
    line += left;
    if (line.size() + 2 > kDescriptionColumn) {
        text += line + "\n";
        line.clear();
    }
    // Pads only, since what is left here is at most 32 long. After a use that took its own line it
    // is all blanks, so the description still starts at its column.
    line.resize(kDescriptionColumn, ' ');
    text += line;
    text += right;
    text += "\n";
}

// Gives 0 when the command may go on, else the misuse status, already reported, which the caller
// returns as it is. Only the first surplus argument is named.
int ForNoArguments(const char* name, const CommandArguments& arguments) {
    if (arguments.empty()) return 0;
    return TellMisuse(name, "unexpected argument " + arguments.front());
}

int PrintUsage(const CommandArguments& arguments) {
    if (int misused = ForNoArguments("--help", arguments)) return misused;
    std::fputs(HelpText().c_str(), stdout);
    return 0;
}

int PrintVersion(const CommandArguments& arguments) {
    if (int misused = ForNoArguments("--version", arguments)) return misused;
    std::printf("%s %s\n"
                "Licence: MIT. Free to use, copy, change and pass on, with no warranty;\n"
                "the licence text is in the package's copyright file.\n",
                core::kProgramName, core::kProgramVersion);
    return 0;
}

// lstat does not follow a symbolic link, so a link whose target is gone still counts as existing.
bool Exists(const std::string& path) {
    struct stat status {};
    return !path.empty() && ::lstat(path.c_str(), &status) == 0;
}

}  // namespace

// Built on the first call and kept until the program ends, so a pointer to a row stays valid. The
// wording --help prints comes from CommandHelp, not from these summaries.
const std::vector<DoorCommand>& DoorCommands() {
    static const std::vector<DoorCommand> commands = {
        {"--help", "print this and exit", PrintUsage},
        {"--version", "print the version and exit", PrintVersion},
        {"--test", "CONFIG: check a host's set-up as a call reads it", CheckSetUp},
        {"--list", "[--json] [--dir DIR]: the entries, the free places", ListDirectory},
        {"--remove", "N... | --silent-for DAYS [--yes] [--dir DIR]: remove entries N, such as 3 5-9", RemoveFromDirectory},
        {"--export", "[CONFIG] [--html FILE] [--syncterm FILE] [--dir DIR]: write the bulletins (and a web page, a dialing directory) now", ExportBulletinsNow},
        {"--check", "[--repair [--keep N]] [--dir DIR]: is NORVIKA.DAT sound?", CheckDirectoryFile},
        {"--edit", "N [FIELD=VALUE ...] [--dir DIR]: change entry N", EditEntry},
        {"--add", "[FIELD=VALUE ...] [--dir DIR]: add an entry", AddEntry},
        {"--import", "FILE|- [--dry-run] [--dir DIR]: add another list's new boards", ImportEntries},
        {"--probe", "[--timeout S] [--parallel N] [--quiet] [--dir DIR]: which boards answer", ProbeBoards},
        {"--nodes", "list the running calls a console may attach to", ListCalls},
        {"--attach", "[NODE] make this terminal the console of a running call", AttachToCall},
        {"--watch", "[NODE] show a running call's screen here, keys aside", WatchCall},
    };
    return commands;
}

// Rows print in this order. One with an empty use continues the description above it. In the
// others the command's name comes first and ends at the first blank, because UsageOf cuts it
// there.
const std::vector<HelpLine>& CommandHelp() {
    // Bash completion reads the options of each command from its line: a line that starts with a
    // command names the command's options in brackets, and no description starts with "--".
    static const std::vector<HelpLine> lines = {
        {"--help", "print this help and exit (also -h)"},
        {"--version", "print the version and licence, exit (also -V)"},
        {"--test CONFIG", "check a host's set-up as a call would read it"},
        {"--list [--json] [--dir DIR]", "the entries and the free places (or as JSON)"},
        {"--add [FIELD=VALUE...] [--dir DIR]", "add an entry (asks field by field)"},
        {"--edit N [FIELD=VALUE...] [--dir DIR]", "change entry N (asks field by field)"},
        {"--remove N|N-M... [--silent-for DAYS] [--yes] [--dir DIR]", "remove entries by number or range: 3 5-9, or"},
        {"", "that --probe has not heard for DAYS (90d)"},
        {"--import FILE|- [--dry-run] [--dir DIR]", "append another board's entries not here yet"},
        {"--export [CONFIG] [--html FILE] [--syncterm FILE] [--dir DIR]", "write both bulletins now, as a call's Q does"},
        {"--check [--repair [--keep N]] [--dir DIR]", "is NORVIKA.DAT sound? cut a torn tail, keep N"},
        {"--probe [--timeout S] [--parallel N] [--quiet] [--dir DIR]", "try each telnet address; NORVIKA.SEEN notes it"},
        {"--nodes", "list the running calls a console may attach to"},
        {"--attach [NODE]", "make this terminal a running call's console"},
        {"--watch [NODE]", "show a running call's screen here, no keys"},
    };
    return lines;
}

// Builds the whole text in memory. The rows with an empty left column carry on the description of
// the row before, so the order of the calls matters.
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
    for (const HelpLine& line : CommandHelp()) AppendColumns(text, line.use, line.does);
    text += "\nEnvironment:\n";
    AppendColumns(text, "NORVIKA_COM1, NORVIKA_COM2", "the devices of COM1 and COM2, or stdio");
    AppendColumns(text, "", "(default /dev/ttyS0 and /dev/ttyS1)");
    AppendColumns(text, "NORVIKA_CALLER_CHARSET", "the caller's character set: unset for code");
    AppendColumns(text, "", "page 437, utf-8, or auto (ask the terminal)");
    AppendColumns(text, "NORVIKA_CONSOLE", "none: no console here; one may attach later");
    AppendColumns(text, "NORVIKA_RUN_DIR", "the folder of the calls' console sockets");
    AppendColumns(text, "", "(else $XDG_RUNTIME_DIR/norvika-door)");
    AppendColumns(text, "NORVIKA_CAPACITY", "how many entries the directory holds (9;");
    AppendColumns(text, "", "up to 999)");
    text += "\nSee norvika-door(1) for the files, the exit statuses and the error numbers.\n";
    return text;
}

// Finds the use by the text before its first blank: "--attach" gives "norvika-door --attach
// [NODE]". An empty or unknown command gets the door's general use.
std::string UsageOf(std::string_view command) {
    for (const HelpLine& line : CommandHelp()) {
        std::string_view name = line.use.substr(0, line.use.find(' '));
        // Without the test for empty, an empty command would match the continuation row, whose use
        // is empty too.
        if (!command.empty() && name == command) return "norvika-door " + std::string(line.use);
    }
    return std::string(kDoorUse);
}

void TellUsage(std::string_view command) {
    std::fprintf(stderr, "usage: %s\nTry 'norvika-door --help' for more information.\n", UsageOf(command).c_str());
}

// Returns the status so that a command can report and leave in one statement. An empty command
// stands for the door itself.
int TellMisuse(std::string_view command, std::string_view problem) {
    std::string who = command.empty() ? "norvika-door" : "norvika-door " + std::string(command);
    // A string_view need not end in a zero byte, so its length goes along as the precision.
    std::fprintf(stderr, "%s: %.*s\n", who.c_str(), static_cast<int>(problem.size()), problem.data());
    TellUsage(command);
    return kMisused;
}

// Anything starting with "--" is a command, even if a file has that name. Another argument with a
// single dash, such as "-x", is one only if neither it nor commandTail exists as a path;
// RunDoorCommand then reports it as an unknown option.
bool IsDoorCommand(int argc, char** argv, const std::string& commandTail) {
    if (argc < 2) return false;
    std::string_view first = argv[1];
    if (first.starts_with("--") || first == "-h" || first == "-V") return true;
    return first.starts_with('-') && !Exists(argv[1]) && !Exists(commandTail);
}

// Reads argv[1] unchecked, so argc must be at least 2, which a true answer from IsDoorCommand
// ensures. The short forms become long names before the lookup, so the table needs no rows for
// them.
int RunDoorCommand(int argc, char** argv) {
    std::string_view name = argv[1];
    if (name == "-h") name = "--help";
    if (name == "-V") name = "--version";
    CommandArguments arguments(argv + 2, argv + argc);
    const DoorCommand* found = nullptr;
    for (const DoorCommand& command : DoorCommands())
        if (name == command.name) found = &command;
    if (found == nullptr) {
        std::string what = name.starts_with("--") ? "unknown command " : "unknown option ";
        // Quotes argv[1], so the user sees what was typed.
        return TellMisuse("", what + argv[1]);
    }
    int status = found->run(arguments);
    // What the command says may go to a file or a pipe: a full disk or a closed pipe there is a failure.
    errno = 0;
    // Output is buffered, so a failure may show only at the flush; ferror also catches one from an
    // earlier write. In that case errno may still be 0, and the message falls back to "write
    // error". The 1 replaces whatever status the command returned.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "norvika-door %s: cannot write its output: %s\n", found->name,
                     errno != 0 ? std::strerror(errno) : "write error");
        return 1;
    }
    return status;
}

}  // namespace startup
