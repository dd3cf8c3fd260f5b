// norvika-door --add [FIELD=VALUE ...] [--dir DIR]: adds an entry as a caller's add writes it, after
// the last one; refused when the directory is full. Without assignments it asks on a terminal for
// each field.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/terminal/terminal_width.h"
#include "directory/capacity.h"
#include "directory/directory_contents.h"
#include "directory/replacement_file.h"
#include "commands/directory_command_line.h"
#include "commands/entry_assignments.h"
#include "commands/entry_text.h"
#include "commands/command_table.h"

namespace commands {
namespace {

using directory::DirectoryEntry;
using directory::Field;

// `records`: how many the directory holds, when more than its capacity.
std::string Full(std::uint64_t records = 0) {
    if (records > static_cast<std::uint64_t>(directory::DirectoryCapacity()))
        return "the directory is full; nothing added. " + OverCapacityLine(records);
    return "the directory is full: " + DirectoryFileWhere() + " holds the " +
           std::to_string(directory::DirectoryCapacity()) + " entries it has places for; nothing added";
}

int Add(const DirectoryCommandLine& line) {
    std::vector<Assignment> assignments = ReadAssignments(line.operands);
    bool utf8 = LocaleIsUtf8();
    // Asked only while there is a place, so the sysop types nothing in vain.
    directory::DirectoryContents contents =
        directory::ReadDirectoryContents(directory::kDirectoryFileName, CommandLockWait("--add"));
    if (contents.freePlaces() == 0) throw CommandRefused(Full(contents.wholeRecords));
    DirectoryEntry entry;
    if (assignments.empty()) {
        if (!platform::IsTerminal(STDIN_FILENO))
            throw CommandMisused("give the fields as FIELD=VALUE, such as name=\"Harbor Lights\"; without them --add asks on a terminal");
        std::fprintf(stderr, "A new entry: Enter leaves a field empty.\n");
        if (!AskFields(entry, utf8)) throw CommandRefused("the input ended; nothing added");
    }
    Apply(assignments, entry);
    RequireName(entry, "nothing added");
    TellChangesToFit(assignments, utf8);
    directory::RefuseReadOnly(directory::kDirectoryFileName);
    directory::DirectoryFile file = directory::OpenDirectory(directory::kDirectoryFileName, CommandLockWait("--add"));
    if (!directory::AppendEntry(file, entry)) throw CommandRefused(Full());
    std::uint64_t count = static_cast<std::uint64_t>(directory::CountEntries(file));
    file.close();
    int capacity = directory::DirectoryCapacity();
    int free = count >= static_cast<std::uint64_t>(capacity) ? 0 : capacity - static_cast<int>(count);
    std::printf("Added %s: %s, %s.\n", ForTerminal(Unpadded(entry.field(Field::bbsName)), utf8).c_str(),
                EntriesText(count).c_str(), FreePlacesText(free).c_str());
    return kCommandDone;
}


int AddEntry(const CommandArguments& arguments) {
    return RunDirectoryCommand({"--add", {}, 7 * 4, "nothing added", Add}, arguments);
}

}  // namespace

extern const DoorCommand kAddCommand{"--add [FIELD=VALUE...] [--dir DIR]", "add an entry (asks field by field)", AddEntry};

}  // namespace commands
