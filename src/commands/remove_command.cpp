// norvika-door --remove N... [--yes] [--dir DIR]: takes entry N out of the directory (or several:
// `--remove 3 5-9`, in one replacement of the file), after asking on a terminal; --remove
// --silent-for DAYS takes out the boards --probe has not heard for that long. The sysop is asked
// before the lock is taken, so no call waits on the answer; the entry is removed only if it is
// still the one that was shown.

#include <algorithm>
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
#include "commands/directory_command_line.h"
#include "commands/entry_text.h"
#include "commands/command_table.h"

namespace commands {
namespace {

using directory::DirectoryEntry;
using directory::Field;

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
    std::size_t dash = operand.find('-');
    if (dash == std::string::npos) {
        std::uint64_t n = EntryNumber(operand, operand);
        return {n, n};
    }
    std::uint64_t first = EntryNumber(std::string_view(operand).substr(0, dash), operand);
    std::uint64_t last = EntryNumber(std::string_view(operand).substr(dash + 1), operand);
    if (last < first) throw CommandMisused("the range " + operand + " ends before it starts");
    return {first, last};
}

std::string RangesText(const std::vector<std::string>& operands) {
    std::string text;
    for (const std::string& operand : operands) text += (text.empty() ? "" : ", ") + operand;
    return text;
}


std::string NoSuchEntry(std::uint64_t n, std::uint64_t count) {
    return "there is no entry " + std::to_string(n) + ": " + DirectoryFileWhere() + " holds " + EntriesText(count) +
           "; nothing removed";
}

// How many entries the ranges take out, an entry in two of them counted once.
std::uint64_t CountOf(std::vector<directory::EntryRange> ranges) {
    std::sort(ranges.begin(), ranges.end());
    std::uint64_t count = 0, past = 0;  // past: the first entry after those counted
    for (const directory::EntryRange& range : ranges) {
        std::uint64_t from = std::max(range.first, past);
        if (range.second >= from) count += range.second - from + 1;
        past = std::max(past, range.second + 1);
    }
    return count;
}

// The names of the entries the ranges take out, in the file's order, up to the few a question
// names; an entry beyond the records read has none to give.
std::vector<std::string> NamesOf(const std::vector<directory::EntryRange>& ranges,
                                 const std::vector<DirectoryEntry>& entries, bool utf8) {
    constexpr std::size_t kMostNamed = 8;
    std::vector<std::string> names;
    for (std::uint64_t n = 1; n <= entries.size() && names.size() < kMostNamed; ++n)
        for (const directory::EntryRange& range : ranges)
            if (n >= range.first && n <= range.second) {
                names.push_back(ForTerminal(Unpadded(entries[n - 1].field(Field::bbsName)), utf8));
                break;
            }
    return names;
}

void TellOverCapacity(std::uint64_t records) {
    if (records > static_cast<std::uint64_t>(directory::DirectoryCapacity()))
        std::printf("%s\n", OverCapacityLine(records).c_str());
}

// "entry 2, Harbor Lights (212-555-0147)"
std::string Naming(std::uint64_t n, const DirectoryEntry& entry, bool utf8) {
    std::string text = "entry " + std::to_string(n) + ", " + ForTerminal(Unpadded(entry.field(Field::bbsName)), utf8);
    std::string_view phone = Unpadded(entry.field(Field::phoneNumber));
    if (!phone.empty()) text += " (" + ForTerminal(phone, utf8) + ")";
    return text;
}

// Entries named by `naming` taken out once the sysop agrees (or with --yes), in one replacement, and
// only while they are still what was read; then what is left.
int RemoveAsked(const DirectoryCommandLine& line, const std::vector<directory::EntryRange>& ranges,
                const directory::DirectoryContents& contents, const std::string& naming) {
    ConfirmTakingOut(line, {"Remove " + naming, "removes", naming, "nothing removed"});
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
    std::printf("Removed %s: %s left, %s.\n", naming.c_str(), EntriesText(left).c_str(),
                FreePlacesText(FreePlacesFor(left)).c_str());
    TellOverCapacity(left);
    if (removals.tornTailBytes > 0)
        std::printf("%s still ends in %zu bytes of a torn record: norvika-door --check --repair cuts them.\n",
                    directory::kDirectoryFileName, removals.tornTailBytes);
    return kCommandDone;
}

int RemoveSeveral(const DirectoryCommandLine& line, const std::vector<directory::EntryRange>& ranges) {
    directory::DirectoryContents contents =
        directory::ReadDirectoryContents(directory::kDirectoryFileName, CommandLockWait("--remove"));
    for (const directory::EntryRange& range : ranges)
        if (range.second > contents.wholeRecords) throw CommandRefused(NoSuchEntry(range.second, contents.wholeRecords));
    std::uint64_t count = CountOf(ranges);
    std::string naming = EntriesText(count) + " (" + RangesText(line.operands) + ": " +
                         FoldedNames(NamesOf(ranges, contents.entries, LocaleIsUtf8()), count) + ")";
    return RemoveAsked(line, ranges, contents, naming);
}

// "90d" or "90": days.
std::int64_t SilentDays(const std::string& text) {
    std::string_view digits = text;
    if (digits.ends_with('d')) digits.remove_suffix(1);
    std::uint64_t days = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), days);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || days == 0 || days > 36500)
        throw CommandMisused("--silent-for takes the days a board has not answered, such as --silent-for 90d; not " + text);
    return static_cast<std::int64_t>(days);
}

// --remove --silent-for 90d: the boards whose address has not answered a probe for that long, named
// and asked about as one removal. A board never tried, or without an address, stays.
int RemoveSilent(const DirectoryCommandLine& line) {
    const std::string& given = line.values.at("--silent-for");
    std::int64_t days = SilentDays(given);
    std::int64_t cutoff = static_cast<std::int64_t>(std::time(nullptr)) - days * 86400;
    bool utf8 = LocaleIsUtf8();
    directory::DirectoryContents contents =
        directory::ReadDirectoryContents(directory::kDirectoryFileName, CommandLockWait("--remove"));
    std::vector<directory::BoardSeen> seen = directory::ReadSeenStates(contents.entries, directory::kSeenFileName);
    std::vector<directory::EntryRange> ranges;
    std::vector<std::string> operands;
    std::string named;
    for (std::size_t k = 0; k < seen.size(); ++k) {
        if (seen[k].state != directory::BoardState::silent || seen[k].silentSince > cutoff) continue;
        ranges.push_back({k + 1, k + 1});
        operands.push_back(std::to_string(k + 1));
        named += "  " + Naming(k + 1, contents.entries[k], utf8) + ": " + directory::SeenStateText(seen[k]) + "\n";
    }
    if (ranges.empty()) {
        std::printf("No board has gone without answering for %lld days; nothing removed.\n", static_cast<long long>(days));
        return kCommandDone;
    }
    // Named and asked about as any removal of several: the numbers, then the names folded.
    std::string naming = EntriesText(ranges.size()) + " silent for " + std::to_string(days) + " days (" +
                         RangesText(operands) + ": " + FoldedNames(NamesOf(ranges, contents.entries, utf8), ranges.size()) +
                         ")";
    // Each board and what was last seen of it, before the question (or, with --yes, the removal).
    std::fputs(named.c_str(), line.flags.count("--yes") ? stdout : stderr);
    return RemoveAsked(line, ranges, contents, naming);
}

int Remove(const DirectoryCommandLine& line) {
    if (line.values.count("--silent-for")) {
        if (!line.operands.empty()) throw CommandMisused("--silent-for chooses the entries itself; give no numbers with it");
        return RemoveSilent(line);
    }
    if (line.operands.empty()) throw CommandMisused("which entry? Give its number, such as --remove 3");
    std::vector<directory::EntryRange> ranges;
    for (const std::string& operand : line.operands) ranges.push_back(EntryRangeOf(operand));
    if (ranges.size() > 1 || ranges[0].first != ranges[0].second) return RemoveSeveral(line, ranges);
    std::uint64_t n = ranges[0].first;
    bool utf8 = LocaleIsUtf8();
    directory::DirectoryContents contents =
        directory::ReadDirectoryContents(directory::kDirectoryFileName, CommandLockWait("--remove"));
    if (n > contents.wholeRecords) throw CommandRefused(NoSuchEntry(n, contents.wholeRecords));
    // Beyond the records read, the sysop has not seen the entry; it is removed as it is.
    const DirectoryEntry* shown = n <= contents.entries.size() ? &contents.entries[n - 1] : nullptr;
    std::string naming = shown ? Naming(n, *shown, utf8) : "entry " + std::to_string(n);
    ConfirmTakingOut(line, {"Remove " + naming, "removes", naming, "nothing removed"});

    directory::Removal removal =
        directory::RemoveEntry(directory::kDirectoryFileName, n, CommandLockWait("--remove"), shown);
    switch (removal.outcome) {
    case directory::RemovalOutcome::NoSuchEntry: throw CommandRefused(NoSuchEntry(n, removal.wholeRecords));
    case directory::RemovalOutcome::EntryChanged:
        throw CommandRefused(naming + " changed after it was read (another sysop at work?); nothing removed");
    case directory::RemovalOutcome::Removed: break;
    }
    std::uint64_t left = removal.wholeRecords - 1;
    std::printf("Removed %s: %s left, %s.\n", Naming(n, removal.removed, utf8).c_str(), EntriesText(left).c_str(),
                FreePlacesText(FreePlacesFor(left)).c_str());
    TellOverCapacity(left);
    if (removal.tornTailBytes > 0)
        std::printf("%s still ends in %zu bytes of a torn record: norvika-door --check --repair cuts them.\n",
                    directory::kDirectoryFileName, removal.tornTailBytes);
    return kCommandDone;
}


int RemoveFromDirectory(const CommandArguments& arguments) {
    return RunDirectoryCommand({"--remove", {"--yes"}, std::numeric_limits<std::size_t>::max(), "nothing removed", Remove,
                                kCommandFailed, {"--silent-for"}},
                               arguments);
}

}  // namespace

extern const DoorCommand kRemoveCommand{"--remove N|N-M... [--silent-for DAYS] [--yes] [--dir DIR]",
                                        "remove entries by number or range: 3 5-9, or\n"
                                        "that --probe has not heard for DAYS (90d)",
                                        RemoveFromDirectory};

}  // namespace commands
