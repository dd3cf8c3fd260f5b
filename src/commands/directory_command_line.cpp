/*
 * Runs a directory command from its arguments to its exit status, and words the messages such
 * commands share. RunDirectoryCommand reads the options, moves to the folder of --dir, calls the
 * command's body and flushes its output; whatever is thrown on the way ends in one of its
 * handlers, as a message and a status. The current folder and the signal handlers belong to the
 * whole process, and they are not put back afterwards. The other functions are for the bodies: a
 * lock wait that tells the sysop why nothing happens, the question before entries are taken out,
 * and texts about entries and capacity.
 */
#include "commands/directory_command_line.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/system/system_error.h"
#include "platform/terminal/terminal_width.h"
#include "core/run_time_error.h"
#include "directory/capacity.h"
#include "directory/replacement_file.h"
#include "commands/closest_name.h"

namespace commands {
namespace {

constexpr int kLockTurnMs = 150;

// A signal that ends a command in the middle of a replacement takes its temporary file with it;
// the old file is still whole in its place.
void EndOnSignal(int signal) {
    // The files go first, because the raised signal ends the process. It is blocked while its own
    // handler runs, so it takes effect on return, now with the default action, and the parent sees
    // a death by that signal.
    directory::RemoveTemporaryFilesNow();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void RemoveTemporaryFilesOnSignals() {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction action {};
        action.sa_handler = EndOnSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace

// A failure of the door, in words a sysop acts on: what, where, and the system's reason.
std::string Described(const core::RunTimeError& failure) {
    std::string what = failure.what();
    // The system's reason, when there is one, wins over the door's own number. Without it the
    // number picks the words: kFileNotFound with "NORVIKA.DAT" gives "NORVIKA.DAT: no such file".
    if (failure.systemError != 0) return core::WithSystemReason(failure);
    switch (failure.number) {
    case core::kFileNotFound: return what + ": no such file";
    case core::kPathNotFound: return what + ": its folder does not exist";
    case core::kBadFileName: return "\"" + what + "\" is not a file name";
    default: return what;
    }
}

namespace {

void Say(std::string_view commandName, const std::string& message) {
    // The precision is needed because a string_view need not end in a null character.
    std::fprintf(stderr, "norvika-door %.*s: %s\n", static_cast<int>(commandName.size()), commandName.data(),
                 message.c_str());
}

std::string Untouched(std::string_view untouched) {
    return untouched.empty() ? "" : "; " + std::string(untouched);
}

// The command line of the command; throws CommandMisused.
DirectoryCommandLine ReadDirectoryCommandLine(const CommandArguments& arguments,
                                              const std::vector<std::string_view>& flags,
                                              const std::vector<std::string_view>& valued,
                                              std::size_t mostOperands) {
    // Options and operands may come in any order. An option that takes a value uses up the next
    // argument, whatever it looks like, and when given twice the last value stands. Only "--"
    // marks an option, so an argument such as "-x" counts as an operand.
    DirectoryCommandLine line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--dir") {
            if (i + 1 == arguments.size() || arguments[i + 1].empty())
                throw CommandMisused("--dir needs the folder of NORVIKA.DAT");
            line.folder = arguments[++i];
        } else if (std::find(valued.begin(), valued.end(), argument) != valued.end()) {
            if (i + 1 == arguments.size() || arguments[i + 1].empty()) throw CommandMisused(argument + " needs a value");
            line.values[argument] = arguments[++i];
        } else if (argument.starts_with("--")) {
            bool known = false;
            for (std::string_view flag : flags) known = known || argument == flag;
            if (!known) {
                // The suggestion draws on all that this command takes, --dir included, so "--dri"
                // is answered with "--dir".
                std::vector<std::string_view> options(flags);
                options.insert(options.end(), valued.begin(), valued.end());
                options.push_back("--dir");
                throw CommandMisused("unknown option " + argument + DidYouMean(argument, options));
            }
            line.flags.insert(argument);
        } else if (line.operands.size() < mostOperands) {
            line.operands.push_back(argument);
        } else {
            throw CommandMisused("unexpected argument " + argument);
        }
    }
    return line;
}

}  // namespace

int RunDirectoryCommand(const DirectoryCommand& command, const CommandArguments& arguments) {
    std::string_view commandName = command.name;
    std::string_view untouched = command.untouched;
    RemoveTemporaryFilesOnSignals();
    try {
        DirectoryCommandLine line = ReadDirectoryCommandLine(arguments, command.flags, command.valued, command.mostOperands);
        // Taken before the chdir below, after which the current folder is the one --dir names; a
        // body needs it to resolve paths as the sysop typed them.
        line.startedIn = std::filesystem::current_path();
        if (line.folder && ::chdir(line.folder->c_str()) != 0)
            throw CommandRefused("cannot work in the folder " + *line.folder + ": " + std::strerror(errno));
        int status = command.body(line);
        // What the command says may go to a file: a full disk there is a failure too.
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            throw CommandRefused(std::string("done, but what it says could not be written: ") + std::strerror(errno));
        return status;
    } catch (const CommandMisused& misuse) {
        // The handlers for misuse and refusal must stand before the one for std::exception, their
        // base, which would otherwise take both. A refusal is printed as it is and always gives
        // kCommandFailed; the failures further down get the command's `untouched` text added and
        // leave by `failedStatus`.
        return TellMisuse(commandName, misuse.what());
    } catch (const CommandRefused& refusal) {
        Say(commandName, refusal.what());
        return kCommandFailed;
    } catch (const core::RunTimeError& failure) {
        Say(commandName, Described(failure) + Untouched(untouched));
    } catch (const platform::SystemError& failure) {
        Say(commandName, failure.what() + Untouched(untouched));
    } catch (const std::exception& failure) {
        Say(commandName, failure.what() + Untouched(untouched));
    }
    return command.failedStatus;
}

directory::LockWait CommandLockWait(std::string_view commandName) {
    // Shared through a pointer so that copies of the callable have one flag between them, and the
    // message is said once for each CommandLockWait. The name is copied because the callable may
    // outlive the caller's view.
    auto told = std::make_shared<bool>(false);
    std::string name(commandName);
    return directory::LockWait{
        [told, name] {
            if (!*told)
                Say(name, std::string(directory::kDirectoryFileName) + " is locked by another program; waiting up to " +
                              std::to_string(directory::kLongestLockWait.count()) + " seconds");
            *told = true;
            ::poll(nullptr, 0, kLockTurnMs);
        },
        [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); },
    };
}

std::string DirectoryFileWhere() {
    // With an error code current_path does not throw; a folder that cannot be read is left out of
    // the message instead of replacing it with another failure.
    std::error_code error;
    std::filesystem::path here = std::filesystem::current_path(error);
    return std::string(directory::kDirectoryFileName) + (error ? "" : " in " + here.string());
}

std::string EntriesText(std::uint64_t count) {
    if (count == 0) return "no entries";
    return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

std::string FreePlacesText(int free) {
    if (free == 0) return "no place free";
    return std::to_string(free) + " of " + std::to_string(directory::DirectoryCapacity()) + " places free";
}

int FreePlacesFor(std::uint64_t records) {
    const auto capacity = static_cast<std::uint64_t>(directory::DirectoryCapacity());
    // The comparison comes first because the unsigned subtraction would wrap: with a capacity of
    // 9, 3 records leave 6 places and 150 leave 0.
    return records >= capacity ? 0 : static_cast<int>(capacity - records);
}

namespace {

// Whether the sysop said yes on the terminal. The question goes where a question goes, so that
// what the command prints may go to a file.
bool Confirmed(const std::string& question) {
    std::fprintf(stderr, "%s? [y/N] ", question.c_str());
    std::fflush(stderr);
    char answer[64] = {};
    // The end of the input counts as a no. So does any answer but the five spellings below, an
    // empty line included.
    if (!std::fgets(answer, sizeof answer, stdin)) return false;
    std::string word(answer);
    while (!word.empty() && (word.back() == '\n' || word.back() == '\r' || word.back() == ' ')) word.pop_back();
    return word == "y" || word == "Y" || word == "yes" || word == "YES" || word == "Yes";
}

}  // namespace

void ConfirmTakingOut(const DirectoryCommandLine& line, const TakingOut& takingOut) {
    if (line.flags.count("--yes")) return;
    // Checked before anything is read, so that data piped to the command is not taken for an
    // answer.
    if (!platform::IsTerminal(STDIN_FILENO))
        throw CommandRefused(std::string(takingOut.untouched) + ": there is no terminal to ask on; --yes " +
                             std::string(takingOut.verb) + " " + takingOut.what + " without asking");
    if (!Confirmed(takingOut.question)) throw CommandRefused(std::string(takingOut.untouched));
}

// The names a long list is folded to.
constexpr std::size_t kMostNamesTold = 3;

// With three names told, five names give "A, B, C and 2 more". Four give "A, B, C and D", but if
// only three of the four were passed in, the end is "and 1 more". A `count` below the names told
// is raised to their number, which also keeps the subtraction from wrapping.
std::string FoldedNames(const std::vector<std::string>& names, std::uint64_t count) {
    std::size_t told = std::min<std::size_t>(names.size(), kMostNamesTold);
    if (count < told) count = told;
    // "and 1 more" would take the room of the name itself.
    if (count == told + 1 && names.size() > told) ++told;
    std::string text;
    for (std::size_t k = 0; k < told; ++k) {
        // The last name gets " and " only when nothing is left over; otherwise the "more" part
        // brings its own.
        bool last = k + 1 == told && count == told;
        text += (k == 0 ? "" : last ? " and " : ", ") + names[k];
    }
    if (count > told) text += (told == 0 ? "" : " and ") + std::to_string(count - told) + " more";
    return text;
}

std::string RaiseCapacityText(std::uint64_t records) {
    // Capped, so that the sysop is not told to set a capacity above the largest one.
    std::string capacity = std::to_string(std::min<std::uint64_t>(records, directory::kLargestCapacity));
    return std::string(directory::kCapacityVariable) + "=" + capacity + ", or CAPACITY=" + capacity +
           " in the configuration file";
}

std::string OverCapacityLine(std::uint64_t records) {
    std::string capacity = std::to_string(directory::DirectoryCapacity());
    return std::to_string(records) + " records are more than the capacity of " + capacity + ": raise it (" +
           RaiseCapacityText(records) + ") or cut the rest (norvika-door --check --repair --keep " + capacity + ").";
}

}  // namespace commands
