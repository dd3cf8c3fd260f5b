#pragma once
// What the sysop's directory commands (--list, --remove, --export, --check) share: their options,
// the folder they work in, the wait for a lock held elsewhere, and how a failure is told.
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/run_time_error.h"
#include "directory/directory_file.h"
#include "commands/command_table.h"

namespace commands {

// Exit statuses of the directory commands.
constexpr int kCommandDone = 0;
constexpr int kCommandFailed = 1;  // nothing was done, or the file is not sound
constexpr int kCommandMisused = 2;
constexpr int kCommandUncheckable = 2;  // --check: the file could not be checked

// A command line that the command cannot take: said on standard error, status 2.
struct CommandMisused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A step that could not be done, already explained: said on standard error, status 1.
struct CommandRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct DirectoryCommandLine {
    std::filesystem::path startedIn;    // the current folder the command was given in
    std::optional<std::string> folder;  // --dir
    std::set<std::string> flags;        // those given of the command's own
    std::map<std::string, std::string> values;  // of its options that take one, such as --keep 9
    std::vector<std::string> operands;
};

// What a directory command takes and does.
struct DirectoryCommand {
    std::string_view name;                          // "--remove"
    std::vector<std::string_view> flags;            // its own, such as "--yes"
    std::size_t mostOperands;
    std::string_view untouched;                     // told after a failure, such as "nothing removed"
    std::function<int(const DirectoryCommandLine&)> body;
    int failedStatus = kCommandFailed;              // of a failure of the door or the system
    std::vector<std::string_view> valued = {};      // its options that take a value, such as "--keep"
};

// A failure of the door in words a sysop acts on: what, where, and the system's reason.
std::string Described(const core::RunTimeError& failure);

// A signal that ends the command (SIGTERM, SIGINT, SIGHUP) removes the temporary file of a
// replacement being written.
// Reads the arguments after the command's name, in any order: `--dir FOLDER`, the command's own
// flags and at most its number of operands; then runs its body in the folder that --dir names
// (else the current one), as a call runs in the door's folder. What the body throws becomes a
// message on standard error and the status.
int RunDirectoryCommand(const DirectoryCommand& command, const CommandArguments& arguments);

// The wait of a command for a lock that another program holds: it says so once on standard error,
// then waits in short turns, up to the door's 30 seconds.
directory::LockWait CommandLockWait(std::string_view commandName);

// "NORVIKA.DAT in /home/bbs/doors/norvika", for the messages.
std::string DirectoryFileWhere();
// "1 entry", "3 entries"; "no entries" for none.
std::string EntriesText(std::uint64_t count);
// "6 of 9 places free", "no place free".
std::string FreePlacesText(int free);
// The places free of the capacity when the directory holds `records`.
int FreePlacesFor(std::uint64_t records);

// The rule of every command that takes entries out of the directory: on a terminal the sysop is
// asked `question` ("Remove entry 2, Board 2?") and only a yes goes on; without a terminal the
// command is refused unless --yes was given. `verb` says what it does ("removes", "cuts"), `what`
// what goes; a refusal or a no throws CommandRefused ending in `untouched` ("nothing removed").
struct TakingOut {
    std::string question;   // "Remove entry 2, Board 2 (312-555-0100)"
    std::string_view verb;  // "removes"
    std::string what;       // "entry 2, Board 2 (312-555-0100)"
    std::string_view untouched;  // "nothing removed"
};
void ConfirmTakingOut(const DirectoryCommandLine& line, const TakingOut& takingOut);

// Names folded to the first few: "Board 2, Board 4 and Board 5"; "Board 3, Board 4, Board 5 and
// 145 more" when `count` (how many there are, named or not) is more than are named.
std::string FoldedNames(const std::vector<std::string>& names, std::uint64_t count);

// The one line every command gives when the directory holds more records than its capacity: the
// two ways out, a larger capacity or a cut. "150 records are more than the capacity of 9: raise it
// (NORVIKA_CAPACITY=150, or CAPACITY=150 in the configuration file) or cut the rest
// (norvika-door --check --repair --keep 9)."
std::string OverCapacityLine(std::uint64_t records);
// How the sysop sets a capacity for `records`: "NORVIKA_CAPACITY=150, or CAPACITY=150 in the
// configuration file" (at most the largest capacity).
std::string RaiseCapacityText(std::uint64_t records);

}  // namespace commands
