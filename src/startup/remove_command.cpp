// norvika-door --remove N... [--yes] [--dir DIR]: takes entry N out of the directory (or several:
// `--remove 3 5-9`, in one replacement of the file), after asking on a terminal. The sysop is asked before the lock is taken, so no call waits on the answer; the
// entry is removed only if it is still the one that was shown.
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "directory/capacity.h"
#include "directory/directory_contents.h"
#include "directory/remove_entry.h"
#include "directory/seen_file.h"
#include "startup/directory_command.h"
#include "startup/directory_commands.h"
#include "startup/entry_text.h"

namespace startup {
namespace {

using directory::DirectoryEntry;
using directory::Field;

// Reads the whole of text as one decimal number. from_chars accepts no blank or plus sign and
// reports a number too large for 64 bits, and the test of end refuses trailing characters such as
// "3x". The operand is passed along only for the message: in "5-x" it is "x" that fails, but the
// sysop sees "5-x".
std::uint64_t EntryNumber(std::string_view text, const std::string& operand) {
    std::uint64_t n = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || n == 0)
        throw CommandMisused("the entry to remove is a number from 1 or a range, such as --remove 3 or --remove 5-9 "
                             "(--list shows them); not " +
                             (operand.empty() ? std::string("an empty one") : operand));
    return n;
}

// "3" or "5-9".
directory::EntryRange EntryRangeOf(const std::string& operand) {
    // The split is at the first dash. "-5" leaves an empty first number and "3-5-7" leaves "5-7"
    // as the second, and EntryNumber refuses both.
    std::size_t dash = operand.find('-');
    if (dash == std::string::npos) {
        std::uint64_t n = EntryNumber(operand, operand);
        // A single number is a range whose ends are equal, both ends being included; Remove
        // recognises a single entry by that.
        return {n, n};
    }
    std::uint64_t first = EntryNumber(std::string_view(operand).substr(0, dash), operand);
    std::uint64_t last = EntryNumber(std::string_view(operand).substr(dash + 1), operand);
    if (last < first) throw CommandMisused("the range " + operand + " ends before it starts");
    return {first, last};
}

// Repeats the operands as they were given, so "3" and "5-9" become "3, 5-9".
std::string RangesText(const std::vector<std::string>& operands) {
    std::string text;
    for (const std::string& operand : operands) text += (text.empty() ? "" : ", ") + operand;
    return text;
}


// The count is passed in because it may differ between the first reading and the removal; each
// caller gives the one that made it refuse.
std::string NoSuchEntry(std::uint64_t n, std::uint64_t count) {
    return "there is no entry " + std::to_string(n) + ": " + DirectoryFileWhere() + " holds " + EntriesText(count) +
           "; nothing removed";
}

// "entry 2, Harbor Lights (212-555-0147)"
std::string Naming(std::uint64_t n, const DirectoryEntry& entry, bool utf8) {
    std::string text = "entry " + std::to_string(n) + ", " + ForTerminal(Unpadded(entry.field(Field::bbsName)), utf8);
    std::string_view phone = Unpadded(entry.field(Field::phoneNumber));
    if (!phone.empty()) text += " (" + ForTerminal(phone, utf8) + ")";
    return text;
}

// Asks on the terminal; whether the sysop said yes. The question goes where a question goes, so that
// what the command prints may go to a file.
bool Confirmed(const std::string& naming) {
    std::fprintf(stderr, "Remove %s? [y/N] ", naming.c_str());
    // The question has no line end, so it is flushed to be visible before the wait for an answer.
    std::fflush(stderr);
    char answer[64] = {};
    // End of input or a read error counts as no.
    if (!std::fgets(answer, sizeof answer, stdin)) return false;
    std::string word(answer);
    while (!word.empty() && (word.back() == '\n' || word.back() == '\r' || word.back() == ' ')) word.pop_back();
    // Anything else, an empty line included, means no, as the capital N in the question promises.
    return word == "y" || word == "Y" || word == "yes" || word == "YES" || word == "Yes";
}

// Removes several entries or a range in one go: reads the directory, checks the ranges, asks once
// for all of them, then hands them to a single RemoveEntries call together with the entries read,
// so that a change made while the sysop was thinking can be noticed.
int RemoveSeveral(const DirectoryCommandLine& line, const std::vector<directory::EntryRange>& ranges) {
    directory::DirectoryContents contents =
        directory::ReadDirectoryContents(directory::kDirectoryFileName, CommandLockWait("--remove"));
    // Checking the upper end is enough, because EntryRangeOf lets through only ranges that start
    // at 1 or later and do not end before they start. It comes before the question, so nobody is
    // asked about entries that are not there.
    for (const directory::EntryRange& range : ranges)
        if (range.second > contents.wholeRecords) throw CommandRefused(NoSuchEntry(range.second, contents.wholeRecords));
    std::string naming = "entries " + RangesText(line.operands);
    if (!line.flags.count("--yes")) {
        // Input from a pipe or file is not taken as an answer; a script has to say --yes.
        if (!::isatty(STDIN_FILENO))
            throw CommandRefused("not removed: there is no terminal to ask on; --yes removes " + naming +
                                 " without asking");
        if (!Confirmed(naming)) throw CommandRefused("nothing removed");
    }
    directory::Removals removals =
        directory::RemoveEntries(directory::kDirectoryFileName, ranges, CommandLockWait("--remove"), &contents.entries);
    switch (removals.outcome) {
    case directory::RemovalOutcome::NoSuchEntry:
        // Reached when the file became shorter after the first check, so the message gives the
        // count found by the removal, not the earlier one.
        throw CommandRefused("the entries are no longer there: " + DirectoryFileWhere() + " holds " +
                             EntriesText(removals.wholeRecords) + "; nothing removed");
    case directory::RemovalOutcome::EntryChanged:
        throw CommandRefused("entry " + std::to_string(removals.changed) +
                             " changed after it was read (another sysop at work?); nothing removed");
    case directory::RemovalOutcome::Removed: break;
    }
    // wholeRecords is the count before the removal: 12 records less the 6 of "3 5-9" leave 6.
    std::uint64_t left = removals.wholeRecords - removals.removed;
    int free = left >= static_cast<std::uint64_t>(directory::kDirectoryCapacity)
                   ? 0
                   : directory::kDirectoryCapacity - static_cast<int>(left);
    std::printf("Removed %s (%s): %s left, %s.\n", EntriesText(removals.removed).c_str(), RangesText(line.operands).c_str(),
                EntriesText(left).c_str(), FreePlacesText(free).c_str());
    if (removals.tornTailBytes > 0)
        std::printf("%s still ends in %zu bytes of a torn record: norvika-door --check --repair cuts them.\n",
                    directory::kDirectoryFileName, removals.tornTailBytes);
    return kCommandDone;
}

// "90d" or "90": days.
std::int64_t SilentDays(const std::string& text) {
    // One "d" at most is dropped: "90d" becomes "90", while "d" alone becomes empty and "90dd"
    // keeps a letter, and both are refused.
    std::string_view digits = text;
    if (digits.ends_with('d')) digits.remove_suffix(1);
    std::uint64_t days = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), days);
    // The range is 1 to 36500 days, so the later multiplication by 86400 stays far inside 64 bits.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || days == 0 || days > 36500)
        throw CommandMisused("--silent-for takes the days a board has not answered, such as --silent-for 90d; not " + text);
    return static_cast<std::int64_t>(days);
}

// --remove --silent-for 90d: the boards whose address has not answered a probe for that long, named
// and asked about as one removal. A board never tried, or without an address, stays.
int RemoveSilent(const DirectoryCommandLine& line) {
    // The at() throws if the option is absent; Remove calls this function only after finding it.
    const std::string& given = line.values.at("--silent-for");
    std::int64_t days = SilentDays(given);
    // The latest moment a silence may have begun and still count: 90 days are 7776000 seconds
    // before now.
    std::int64_t cutoff = static_cast<std::int64_t>(std::time(nullptr)) - days * 86400;
    bool utf8 = LocaleIsUtf8();
    directory::DirectoryContents contents =
        directory::ReadDirectoryContents(directory::kDirectoryFileName, CommandLockWait("--remove"));
    // The states are matched to the entries by index, so seen[k] must belong to
    // contents.entries[k].
    std::vector<directory::BoardSeen> seen = directory::ReadSeenStates(contents.entries, directory::kSeenFileName);
    std::vector<directory::EntryRange> ranges;
    std::vector<std::string> operands;
    std::string named;
    for (std::size_t k = 0; k < seen.size(); ++k) {
        // A silence that began exactly at the cutoff is long enough and is included.
        if (seen[k].state != directory::SeenState::silent || seen[k].silentSince > cutoff) continue;
        // Indexes start at 0 and entry numbers at 1. The range, the number for the closing message
        // and the line shown to the sysop are gathered together so that they name the same boards.
        ranges.push_back({k + 1, k + 1});
        operands.push_back(std::to_string(k + 1));
        named += "  " + Naming(k + 1, contents.entries[k], utf8) + ": " + directory::SeenStateText(seen[k]) + "\n";
    }
    // Finding nothing to remove is a success, and it is settled before any question is asked.
    if (ranges.empty()) {
        std::printf("No board has gone without answering for %lld days; nothing removed.\n", static_cast<long long>(days));
        return kCommandDone;
    }
    std::string naming = EntriesText(ranges.size()) + " silent for " + std::to_string(days) + " days";
    if (!line.flags.count("--yes")) {
        if (!::isatty(STDIN_FILENO))
            throw CommandRefused("not removed: there is no terminal to ask on; --yes removes the " + naming +
                                 " without asking");
        // The list goes beside the question on standard error; with --yes there is no question and
        // it becomes part of the normal output. It is printed through "%s" because a board's name
        // may hold a percent sign.
        std::fprintf(stderr, "%s", named.c_str());
        if (!Confirmed(naming)) throw CommandRefused("nothing removed");
    } else {
        std::fputs(named.c_str(), stdout);
    }
    // Entry numbers are positions, so a change to the file since the reading could put another
    // board under a chosen number. The entries read go along for that comparison.
    directory::Removals removals =
        directory::RemoveEntries(directory::kDirectoryFileName, ranges, CommandLockWait("--remove"), &contents.entries);
    switch (removals.outcome) {
    case directory::RemovalOutcome::NoSuchEntry:
        throw CommandRefused("the entries are no longer there: " + DirectoryFileWhere() + " holds " +
                             EntriesText(removals.wholeRecords) + "; nothing removed");
    case directory::RemovalOutcome::EntryChanged:
        throw CommandRefused("entry " + std::to_string(removals.changed) +
                             " changed after it was read (another sysop at work?); nothing removed");
    case directory::RemovalOutcome::Removed: break;
    }
    std::uint64_t left = removals.wholeRecords - removals.removed;
    // Compared before the cast, so left is converted to int only when it is below the capacity.
    // With a capacity of 100, 97 left give 3 free places, and 100 or more give 0.
    int free = left >= static_cast<std::uint64_t>(directory::DirectoryCapacity())
                   ? 0
                   : directory::DirectoryCapacity() - static_cast<int>(left);
    std::printf("Removed %s (%s): %s left, %s.\n", EntriesText(removals.removed).c_str(), RangesText(operands).c_str(),
                EntriesText(left).c_str(), FreePlacesText(free).c_str());
    return kCommandDone;
}

// Chooses among three ways: by silence, several entries, or one. The single entry is handled here,
// because it can be shown to the sysop by name and phone number before the question.
int Remove(const DirectoryCommandLine& line) {
    if (line.values.count("--silent-for")) {
        if (!line.operands.empty()) throw CommandMisused("--silent-for chooses the entries itself; give no numbers with it");
        return RemoveSilent(line);
    }
    if (line.operands.empty()) throw CommandMisused("which entry? Give its number, such as --remove 3");
    std::vector<directory::EntryRange> ranges;
    // Every operand is parsed before the directory is read, so one bad operand stops the command
    // with nothing removed.
    for (const std::string& operand : line.operands) ranges.push_back(EntryRangeOf(operand));
    // "3 4" and "5-9" go to RemoveSeveral; "3", and also "3-3", carry on below as one entry.
    if (ranges.size() > 1 || ranges[0].first != ranges[0].second) return RemoveSeveral(line, ranges);
    std::uint64_t n = ranges[0].first;
    bool utf8 = LocaleIsUtf8();
    directory::DirectoryContents contents =
        directory::ReadDirectoryContents(directory::kDirectoryFileName, CommandLockWait("--remove"));
    // Tested against the records in the file, not the entries read, which may be fewer.
    if (n > contents.wholeRecords) throw CommandRefused(NoSuchEntry(n, contents.wholeRecords));
    // Beyond the records read, the sysop has not seen the entry; it is removed as it is.
    const DirectoryEntry* shown = n <= contents.entries.size() ? &contents.entries[n - 1] : nullptr;
    std::string naming = shown ? Naming(n, *shown, utf8) : "entry " + std::to_string(n);
    if (!line.flags.count("--yes")) {
        if (!::isatty(STDIN_FILENO))
            throw CommandRefused("not removed: there is no terminal to ask on; --yes removes " + naming +
                                 " without asking");
        if (!Confirmed(naming)) throw CommandRefused("nothing removed");
    }

    directory::Removal removal =
        directory::RemoveEntry(directory::kDirectoryFileName, n, CommandLockWait("--remove"), shown);
    switch (removal.outcome) {
    // The entry was there at the first reading, so the file has become shorter since; the new
    // count is shown.
    case directory::RemovalOutcome::NoSuchEntry: throw CommandRefused(NoSuchEntry(n, removal.wholeRecords));
    case directory::RemovalOutcome::EntryChanged:
        throw CommandRefused(naming + " changed after it was read (another sysop at work?); nothing removed");
    case directory::RemovalOutcome::Removed: break;
    }
    // Cannot wrap below zero, since a removal that succeeded had at least one record to take.
    std::uint64_t left = removal.wholeRecords - 1;
    int free = left >= static_cast<std::uint64_t>(directory::DirectoryCapacity())
                   ? 0
                   : directory::DirectoryCapacity() - static_cast<int>(left);
    // Names the record that was really taken out; shown may be null here, when the entry lay
    // beyond those read.
    std::printf("Removed %s: %s left, %s.\n", Naming(n, removal.removed, utf8).c_str(), EntriesText(left).c_str(),
                FreePlacesText(free).c_str());
    if (removal.tornTailBytes > 0)
        std::printf("%s still ends in %zu bytes of a torn record: norvika-door --check --repair cuts them.\n",
                    directory::kDirectoryFileName, removal.tornTailBytes);
    return kCommandDone;
}

}  // namespace

int RemoveFromDirectory(const CommandArguments& arguments) {
    // The largest size_t sets no practical limit on operands. Remove itself makes the finer rule:
    // at least one number, or none with --silent-for.
    return RunDirectoryCommand({"--remove", {"--yes"}, std::numeric_limits<std::size_t>::max(), "nothing removed", Remove,
                                kCommandFailed, {"--silent-for"}},
                               arguments);
}

}  // namespace startup
