// norvika-door --import FILE|- [--dry-run] [--dir DIR]: appends the boards of another board's list
// (a NORVIKA.DAT, --list --json output, CSV with a header line, or a SyncTERM dialing directory)
// that this directory lacks, up to its capacity, in one write under the directory's lock; says what
// it added, what it skipped and why. The list is read whole before the directory is opened, so a
// slow pipe never holds a call up.
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/terminal/terminal_text.h"
#include "directory/append_entries.h"
#include "directory/capacity.h"
#include "commands/board_list.h"
#include "commands/closest_name.h"
#include "commands/directory_command_line.h"
#include "commands/entry_text.h"
#include "commands/json_text.h"
#include "commands/command_table.h"

namespace commands {
namespace {

using directory::AppendOutcome;
using directory::Field;

// Gives the name with the phone number in brackets, as in "Harbor Lights (555-0100)", or the name
// alone when the phone field is blank.
std::string Naming(const directory::DirectoryEntry& entry, bool utf8) {
    std::string text = ForTerminal(Unpadded(entry.field(Field::bbsName)), utf8);
    std::string_view phone = Unpadded(entry.field(Field::phoneNumber));
    if (!phone.empty()) text += " (" + ForTerminal(phone, utf8) + ")";
    return text;
}

const char* SharedText(directory::SameBy by) {
    switch (by) {
    case directory::SameBy::name: return "the same name";
    case directory::SameBy::phoneNumber: return "the same phone number";
    case directory::SameBy::telnetAddress: return "the same telnet address";
    }
    // Reached only by a value that none of the cases lists.
    return "";
}

// The names of a list's members or columns that are no field, each with the field it is close to.
std::string StrayNamesText(const BoardList& list) {
    constexpr std::size_t kLongestNameShown = 30;
    std::vector<std::string_view> fields;
    for (const NamedField& named : NamedFields()) fields.push_back(named.name);
    std::string text = "no fields, left out of every entry: ";
    for (std::size_t k = 0; k < list.strayNames.size(); ++k) {
        const std::string& name = list.strayNames[k];
        // The cut counts bytes and affects only what is shown; DidYouMean still compares the whole
        // name.
        std::string shown = name.size() > kLongestNameShown ? name.substr(0, kLongestNameShown) : name;
        text += (k ? ", " : "") + platform::PrintableForTerminal(JsonQuoted(shown)) +
                (name.size() > kLongestNameShown ? "..." : "") + DidYouMean(name, fields);
    }
    // The count can exceed the names kept: 12 counted with 10 kept ends in "and 2 more".
    if (list.strayNameCount > list.strayNames.size())
        text += " and " + std::to_string(list.strayNameCount - list.strayNames.size()) + " more";
    return text;
}

void Say(const std::string& line) { std::printf("%s\n", line.c_str()); }

// Prints nothing until AppendNewEntries has returned, so an exception from reading or appending
// leaves no half-told report. A dry run takes the same path and differs in the flag passed on and
// in the wording.
int Import(const DirectoryCommandLine& line) {
    if (line.operands.empty())
        throw CommandMisused("which list? Give its file, or - for standard input, such as --import boards.json");
    // "-" must not be joined to the starting directory, or it would name a file called "-". The
    // joined path is what gets opened, while messages show the operand as given.
    const std::string& operand = line.operands[0];
    // A file is named from where the command was given, as the shell gave it.
    std::string source = operand == "-" ? operand : (line.startedIn / operand).string();
    const std::string named = operand == "-" ? "standard input" : operand;
    BoardList list = ReadBoardList(ReadBoardListBytes(source, named));
    bool dryRun = line.flags.count("--dry-run") > 0;
    bool utf8 = LocaleIsUtf8();

    std::vector<directory::DirectoryEntry> candidates;
    // Runs in step with candidates: fit[c] is the board that candidates[c] was copied from. It
    // points into list.boards, which must not change while these pointers are in use.
    std::vector<const ListedBoard*> fit;
    candidates.reserve(list.boards.size());
    fit.reserve(list.boards.size());
    for (const ListedBoard& board : list.boards)
        if (board.unfit.empty()) {
            candidates.push_back(board.entry);
            fit.push_back(&board);
        }
    directory::AppendReport report = directory::AppendNewEntries(directory::kDirectoryFileName, candidates, dryRun,
                                                                 CommandLockWait("--import"));

    Say(std::string(dryRun ? "Would import from " : "Imported from ") + named + " (" +
        list.kind + ", " + EntriesText(list.boards.size()) + ") into " +
        DirectoryFileWhere() + ", which held " + EntriesText(report.recordsBefore) + ":");
    if (list.strayNameCount > 0) Say("  " + StrayNamesText(list));
    std::uint64_t noPlace = 0, skipped = 0;
    // Counts fit boards only, as the outcomes do. If the second of three boards is unfit, the
    // third reads outcomes[1], because c does not move for the second.
    std::size_t c = 0;
    for (const ListedBoard& board : list.boards) {
        std::string listed = "list entry " + std::to_string(board.number);
        // An unfit board was never a candidate and has no outcome, so it must be left before
        // outcomes[c] is read. Its number in the list identifies it even when it has no name.
        if (!board.unfit.empty()) {
            ++skipped;
            Say("  skip " + listed + (Unpadded(board.entry.field(Field::bbsName)).empty() ? "" : ", " + Naming(board.entry, utf8)) +
                ": " + board.unfit);
            continue;
        }
        const directory::CandidateOutcome& outcome = report.outcomes[c];
        const ListedBoard& shown = *fit[c];
        // Advanced before the switch, so whatever the outcome, the next fit board reads its own.
        ++c;
        switch (outcome.outcome) {
        case AppendOutcome::Added:
            Say(std::string(dryRun ? "  would add " : "  add  ") + Naming(shown.entry, utf8) + " as entry " +
                std::to_string(outcome.number));
            break;
        case AppendOutcome::AlreadyHere:
            ++skipped;
            Say("  skip " + Naming(shown.entry, utf8) + ": entry " + std::to_string(outcome.sameAs) +
                " is the same board (" + SharedText(outcome.sameBy) + ")");
            break;
        // The match is an earlier board of the same list, so the line gives no entry number,
        // unlike the case above.
        case AppendOutcome::Repeated:
            ++skipped;
            Say("  skip " + Naming(shown.entry, utf8) + ": the list had the same board before (" +
                SharedText(outcome.sameBy) + ")");
            break;
        // Only counted here; one line after the loop speaks for all of them.
        case AppendOutcome::NoPlace: ++noPlace; break;
        }
    }
    const auto capacity = static_cast<std::uint64_t>(directory::DirectoryCapacity());
    // Covers a directory that was within its capacity, or exactly at it, before the import. One
    // that already held more gets the other message below, even when no board lacked a place.
    if (noPlace > 0 && report.recordsBefore <= capacity) {
        // The capacity that would have held everything, limited to the largest allowed. With a
        // capacity of 100, 95 entries before, 5 added and 7 without a place, wanted is 107 and the
        // line offers room for 7 more. When the limit brings wanted down to the present capacity,
        // the line says there is no larger one.
        std::uint64_t wanted = std::min<std::uint64_t>(report.recordsBefore + report.added + noPlace, directory::kLargestCapacity);
        Say("  " + EntriesText(noPlace) + " more not " + (dryRun ? "to be " : "") +
            "added: the directory is full at its capacity of " + std::to_string(capacity) +
            (wanted > capacity ? " (" + RaiseCapacityText(wanted) + ", makes room for " + std::to_string(wanted - capacity) + " more)"
                               : ", the largest there is"));
    }
    else if (report.recordsBefore > capacity)
        Say("  " + (noPlace > 0 ? EntriesText(noPlace) + " more not " + (dryRun ? "to be " : "") + "added: " : "") +
            OverCapacityLine(report.recordsBefore));
    // Boards without a place are counted among the skipped here, although they had no skip line of
    // their own.
    Say(std::string(dryRun ? "Would add " : "Added ") + EntriesText(report.added) + "; skipped " +
        std::to_string(skipped + noPlace) + (dryRun ? ". Nothing was written (--dry-run)." : "."));
    // Skipped boards are no failure: the result is the same when nothing was added.
    return kCommandDone;
}


// Import throws CommandMisused for a missing operand instead of returning a code, and runs only as
// the body handed to RunDirectoryCommand.
int ImportEntries(const CommandArguments& arguments) {
    return RunDirectoryCommand({"--import", {"--dry-run"}, 1, "nothing imported", Import}, arguments);
}

}  // namespace

// A const at namespace scope is local to its file unless declared extern, which lets other files
// refer to this command.
extern const DoorCommand kImportCommand{"--import FILE|- [--dry-run] [--dir DIR]", "append new boards of a JSON, DAT, CSV or\n"
                                        "SyncTERM list", ImportEntries};

}  // namespace commands
