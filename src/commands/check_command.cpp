// norvika-door --check [--repair [--keep N] [--yes]] [--dir DIR]: reads NORVIKA.DAT as the door reads it and says what
// it finds; status 0 when it is sound, 1 when not, 2 when it could not be checked (not a regular
// file, unreadable). --repair first cuts a torn last record, keeping every whole one; with --keep N
// it cuts every record after the Nth as well, in one step. What goes is asked about on a terminal,
// and refused without one unless --yes.
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/run_time_error.h"
#include "directory/capacity.h"
#include "directory/check_directory.h"
#include "directory/replacement_file.h"
#include "commands/directory_command_line.h"
#include "commands/entry_text.h"
#include "commands/command_table.h"

namespace commands {
namespace {

using directory::DirectoryContents;

// Fields with control bytes told one by one, up to this many.
constexpr std::size_t kMostFieldsTold = 20;

void Tell(const std::string& line) { std::printf("%s\n", line.c_str()); }

std::string Hex(unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

void TellRecords(const DirectoryContents& contents) {
    const int capacity = directory::DirectoryCapacity();
    std::string records = "  " + (contents.wholeRecords == 0 ? std::string("no whole records")
                                                             : std::to_string(contents.wholeRecords) + " whole record" +
                                                                   (contents.wholeRecords == 1 ? "" : "s"));
    if (contents.wholeRecords > 0) {
        std::uint64_t shown = std::min<std::uint64_t>(contents.wholeRecords, static_cast<std::uint64_t>(capacity));
        records += ": calls show entr" + std::string(shown == 1 ? "y 1" : "ies 1 to " + std::to_string(shown));
    }
    Tell(records + "; " + FreePlacesText(contents.freePlaces()) + ".");
}

void TellFindings(const DirectoryContents& contents, const directory::DirectoryCheck& check) {
    const int capacity = directory::DirectoryCapacity();
    if (check.tornTail)
        Tell("  A torn last record: " + std::to_string(contents.tornTailBytes) + " bytes after record " +
             std::to_string(contents.wholeRecords) +
             ". Calls skip it and the next add writes over it; --check --repair cuts it.");
    if (check.overCapacity) {
        Tell("  More than the " + std::to_string(capacity) + " records a call uses: calls never show, search or export " +
             "entries " + std::to_string(capacity + 1) + " to " + std::to_string(contents.wholeRecords) + ".");
        Tell("  " + OverCapacityLine(contents.wholeRecords));
    }
    std::size_t told = 0;
    for (const auto& found : check.controlBytes) {
        if (told++ == kMostFieldsTold) break;
        std::string more = found.count > 1 ? ", and " + std::to_string(found.count - 1) + " more in the field" : "";
        Tell("  Entry " + std::to_string(found.entry) + ", " + NameOf(found.field) + ": control byte " +
             Hex(found.byte) + " in column " + std::to_string(found.column) + more +
             "; no caller types that (norvika-door --remove " + std::to_string(found.entry) + " takes the entry out).");
    }
    if (check.controlBytes.size() > kMostFieldsTold)
        Tell("  ... and " + std::to_string(check.controlBytes.size() - kMostFieldsTold) +
             " more fields with control bytes.");
    if (contents.wholeRecords > contents.entries.size())
        Tell("  Records after " + std::to_string(contents.entries.size()) + " were not read.");
}

// The number --keep gives; throws CommandMisused.
std::optional<std::uint64_t> RecordsToKeep(const DirectoryCommandLine& line) {
    auto given = line.values.find("--keep");
    if (given == line.values.end()) return std::nullopt;
    if (!line.flags.count("--repair")) throw CommandMisused("--keep goes with --repair: --check --repair --keep 9");
    const std::string& text = given->second;
    std::uint64_t keep = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), keep);
    if (error != std::errc() || end != text.data() + text.size())
        throw CommandMisused("--keep takes the number of records to keep, such as --keep 9; not " + text);
    return keep;
}

// What --repair (with --keep N) would cut of the file as it is: the records after the Nth, named,
// and a torn tail. Empty when nothing goes.
std::string WhatGoes(const DirectoryContents& contents, std::optional<std::uint64_t> keep) {
    std::string what;
    if (keep && contents.wholeRecords > *keep) {
        std::uint64_t cut = contents.wholeRecords - *keep;
        std::vector<std::string> names;
        bool utf8 = LocaleIsUtf8();
        for (std::uint64_t k = *keep; k < contents.entries.size() && names.size() < 4; ++k)
            names.push_back(ForTerminal(Unpadded(contents.entries[k].field(directory::Field::bbsName)), utf8));
        what = std::to_string(cut) + (cut == 1 ? " record" : " records") + " after record " + std::to_string(*keep) +
               " (" + FoldedNames(names, cut) + ")";
    }
    if (contents.tornTailBytes > 0)
        what += (what.empty() ? "" : " and ") + std::string("a torn last record of ") +
                std::to_string(contents.tornTailBytes) + " bytes";
    return what;
}

int Check(const DirectoryCommandLine& line) {
    const std::string path = directory::kDirectoryFileName;
    std::optional<std::uint64_t> keep = RecordsToKeep(line);
    if (line.flags.count("--yes") && !line.flags.count("--repair"))
        throw CommandMisused("--yes goes with --repair: --check --repair --yes");
    if (line.flags.count("--repair")) {
        // Asked before the lock is taken, so no call waits on the answer.
        DirectoryContents before = directory::ReadDirectoryContents(path, CommandLockWait("--check"));
        std::string what = WhatGoes(before, keep);
        if (!what.empty()) try {
            // A file that cannot be cut is said so before the sysop is asked.
            directory::RefuseReadOnly(path);
            ConfirmTakingOut(line, {"Cut " + what, "cuts", what, "nothing cut"});
            if (keep && before.wholeRecords > *keep) {
                Tell("Cutting " + std::to_string(before.wholeRecords - *keep) + " records after record " +
                     std::to_string(*keep) + ".");
                std::fflush(stdout);
            }
            // What was asked about is what goes: a file that changed meanwhile is left as it is.
            directory::Repair repair = directory::RepairDirectory(path, keep, before.length, CommandLockWait("--check"));
            if (repair.changed)
                throw CommandRefused(std::string(path) + " changed after it was read (a call's add, another sysop?); nothing cut");
            if (repair.recordsCut > 0)
                Tell("Cut " + std::to_string(repair.recordsCut) + (repair.recordsCut == 1 ? " record" : " records") +
                     " after record " + std::to_string(*keep) + "; records 1 to " + std::to_string(*keep) + " are kept.");
            if (repair.tornBytesCut > 0)
                Tell("Cut a torn last record of " + std::to_string(repair.tornBytesCut) + " bytes" +
                     (repair.recordsCut == 0 ? "; every whole record is kept." : "."));
        } catch (const core::RunTimeError& failure) {
            // Not mended is not sound; whether it could be checked at all is told below.
            if (failure.number == core::kPermissionDenied) throw CommandRefused(Described(failure) + "; nothing cut");
            throw;
        }
    }
    DirectoryContents contents = directory::ReadDirectoryContents(path, CommandLockWait("--check"));
    if (!contents.exists) {
        Tell("No " + DirectoryFileWhere() + " yet: the first call creates it empty. Nothing to check.");
        return kCommandDone;
    }
    Tell(DirectoryFileWhere() + ": " + std::to_string(contents.length) + " bytes.");
    TellRecords(contents);
    directory::DirectoryCheck check = directory::CheckDirectory(contents);
    TellFindings(contents, check);
    if (contents.readOnly)
        Tell("  Read-only: --remove and --repair leave it as it is; calls list and search it, and an add is error 70.");
    Tell(std::string(path) + (check.sound() ? " is sound." : " is not sound."));
    return check.sound() ? kCommandDone : kCommandFailed;
}


int CheckDirectoryFile(const CommandArguments& arguments) {
    return RunDirectoryCommand({"--check", {"--repair", "--yes"}, 0, "could not check", Check, kCommandUncheckable, {"--keep"}}, arguments);
}

}  // namespace

extern const DoorCommand kCheckCommand{"--check [--repair [--keep N] [--yes]] [--dir DIR]", "is NORVIKA.DAT sound? cut a torn tail, keep N", CheckDirectoryFile};

}  // namespace commands
