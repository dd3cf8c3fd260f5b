// norvika-door --edit N [FIELD=VALUE ...] [--dir DIR]: corrects fields of entry N in place. Without
// assignments it asks on a terminal for each field, today's value the default. The sysop is asked
// before the lock is taken, so no call waits on the answers; the entry is rewritten only if it is
// still the one that was shown.
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <string>

#include "platform/terminal/terminal_width.h"
#include "directory/capacity.h"
#include "directory/directory_contents.h"
#include "directory/rewrite_entry.h"
#include "commands/directory_command_line.h"
#include "commands/entry_assignments.h"
#include "commands/entry_text.h"
#include "commands/command_table.h"

namespace commands {
namespace {

using directory::DirectoryEntry;
using directory::Field;

std::uint64_t EntryNumber(const std::string& text) {
    std::uint64_t n = 0;
    // from_chars takes no sign or leading space and reports overflow. The check of `end` refuses
    // "3x", which would otherwise pass as 3, and 0 is refused because `n - 1` is used as an index
    // later.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || n == 0)
        throw CommandMisused("the entry to edit is a number from 1, such as --edit 3 (--list shows them); not " +
                             (text.empty() ? std::string("an empty one") : text));
    return n;
}

int Edit(const DirectoryCommandLine& line) {
    if (line.operands.empty()) throw CommandMisused("which entry? Give its number, such as --edit 3 name=\"Harbor Lights\"");
    std::uint64_t n = EntryNumber(line.operands[0]);
    std::vector<Assignment> assignments =
        ReadAssignments(std::vector<std::string>(line.operands.begin() + 1, line.operands.end()));
    bool utf8 = LocaleIsUtf8();
    directory::DirectoryContents contents =
        directory::ReadDirectoryContents(directory::kDirectoryFileName, CommandLockWait("--edit"));
    // Both limits matter: the first keeps to whole records, the second keeps the index `n - 1`
    // inside the entries that were read.
    if (n > contents.wholeRecords || n > contents.entries.size())
        throw CommandRefused("there is no entry " + std::to_string(n) + ": " + DirectoryFileWhere() + " holds " +
                             EntriesText(contents.wholeRecords) + "; nothing changed");
    // Kept unchanged to the end: it shows whether anything differs, lets RewriteEntry notice a
    // change made meanwhile, and tells which fields to report.
    const DirectoryEntry before = contents.entries[n - 1];
    DirectoryEntry after = before;
    if (assignments.empty()) {
        if (!platform::IsTerminal(STDIN_FILENO))
            throw CommandMisused("give the fields to change as FIELD=VALUE; without them --edit asks on a terminal");
        std::fprintf(stderr, "Entry %s: Enter keeps a field as it is.\n", std::to_string(n).c_str());
        if (!AskFields(after, utf8)) throw CommandRefused("the input ended; nothing changed");
    }
    // After the questions `assignments` is empty and `after` already holds the answers; from here
    // both ways share the same checks.
    Apply(assignments, after);
    RequireName(after, "nothing changed");
    TellChangesToFit(assignments, utf8);
    // The name comes from `after`, so a renamed entry is told by its new name.
    std::string naming = "entry " + std::to_string(n) + ", " + ForTerminal(Unpadded(after.field(Field::bbsName)), utf8);
    // Equal bytes end the command here, with success and without a call to RewriteEntry.
    if (after.bytes == before.bytes) {
        std::printf("No change to %s.\n", naming.c_str());
        return kCommandDone;
    }
    // The file may have changed since it was read, above all while the sysop was answering, so the
    // number and the old content are both checked again; either mismatch ends in a refusal.
    directory::Rewrite rewrite =
        directory::RewriteEntry(directory::kDirectoryFileName, n, after, CommandLockWait("--edit"), &before);
    switch (rewrite.outcome) {
    case directory::RewriteOutcome::NoSuchEntry:
        throw CommandRefused("there is no entry " + std::to_string(n) + " any more; nothing changed");
    case directory::RewriteOutcome::EntryChanged:
        throw CommandRefused("entry " + std::to_string(n) + " changed after it was read (another sysop at work?); nothing changed");
    case directory::RewriteOutcome::Rewritten: break;
    }
    // Found by comparing the fields, not from the assignments: a field set to the value it already
    // had is not listed, and answers given on the terminal are.
    std::string changed;
    for (const NamedField& named : NamedFields())
        if (before.field(named.field) != after.field(named.field)) changed += (changed.empty() ? "" : ", ") + std::string(named.name);
    std::printf("Changed %s: %s.\n", naming.c_str(), changed.c_str());
    if (contents.wholeRecords > static_cast<std::uint64_t>(directory::DirectoryCapacity()))
        std::printf("%s\n", OverCapacityLine(contents.wholeRecords).c_str());
    return kCommandDone;
}


int EditEntry(const CommandArguments& arguments) {
    // At most 29 operands: the entry's number and up to 28 assignments. The next one is refused as
    // an unexpected argument.
    return RunDirectoryCommand({"--edit", {}, 1 + 7 * 4, "nothing changed", Edit}, arguments);
}

}  // namespace

// A const at namespace scope is local to its file unless declared extern, and the command table
// has to link to this row. Its name is the text of `use` up to the first space, so "--edit" must
// stay in front.
extern const DoorCommand kEditCommand{"--edit N [FIELD=VALUE...] [--dir DIR]", "change entry N (asks field by field)", EditEntry};

}  // namespace commands
