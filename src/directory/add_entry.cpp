// The add dialogue: a caller's new entry asked field by field and appended under the lock.
#include <array>
#include <optional>
#include <string>

#include "core/door.h"
#include "console/output.h"
#include "directory/answer.h"
#include "directory/box_characters.h"
#include "directory/call_directory.h"
#include "directory/capacity.h"
#include "directory/screen.h"

namespace directory {
namespace {

using console::ConsoleColour;

// A field's question: the ruler shows the field's width, and the answer starts under its first
// position.
struct FieldQuestion {
    Field field;
    std::string_view ruler;
    ConsoleColour rulerColour;
    std::size_t indent;
};

constexpr std::array<FieldQuestion, 7> kQuestions{{
    {Field::bbsName, "BBS NAME: [----:----[----:----]----:----]", ConsoleColour::Red, 11},
    {Field::phoneNumber, " PHONE NUMBER: XXX-XXX-XXXX", ConsoleColour::Yellow, 15},
    {Field::maxBaud, "MAX BAUD RATE: [----]", ConsoleColour::Green, 16},
    {Field::sysopName, "SYSOP NAME: [----:----[----:----]----:----]", ConsoleColour::Blue, 13},
    {Field::bbsType, "BBS TYPE: [----:----]", ConsoleColour::Magenta, 11},
    {Field::hours, "HOURS: [----:----]", ConsoleColour::Red, 8},
    {Field::notes, "NOTES: [----:----[----:----[----:----[----:----]----:----]----:----]----:----]",
     ConsoleColour::Yellow, 8},
}};

struct ReviewLine {
    Field field;
    std::string_view label;
    ConsoleColour labelColour;
    ConsoleColour valueColour;
};

constexpr std::array<ReviewLine, 7> kReview{{
    {Field::bbsName, "BBS NAME: ", ConsoleColour::Cyan, ConsoleColour::White},
    {Field::phoneNumber, "PHONE NUMBER: ", ConsoleColour::White, ConsoleColour::Cyan},
    {Field::maxBaud, "MAX BAUD RATE: ", ConsoleColour::Cyan, ConsoleColour::White},
    {Field::sysopName, "SYSOP NAME: ", ConsoleColour::White, ConsoleColour::Cyan},
    {Field::bbsType, "BBS TYPE: ", ConsoleColour::Cyan, ConsoleColour::White},
    {Field::hours, "HOURS: ", ConsoleColour::White, ConsoleColour::Cyan},
    {Field::notes, "NOTES: ", ConsoleColour::Cyan, ConsoleColour::White},
}};

// Asks for the seven fields of the entry; false when the caller gave no board name.
bool AskFields(core::Door& door, DirectoryEntry& entry) {
    console::ClearScreen(door);
    console::EndLine(door);
    for (const FieldQuestion& question : kQuestions) {
        if (question.field != Field::bbsName) console::EndLine(door);
        console::Print(door, question.ruler, question.rulerColour);
        console::EndLine(door);
        std::string answer = Ask(door, Blanks(question.indent), ConsoleColour::White);
        SetField(entry, question.field, answer);
        // An empty line drops the dialogue; a name of blanks is a name.
        if (question.field == Field::bbsName && answer.empty()) return false;
    }
    return true;
}

void ShowReview(core::Door& door, const DirectoryEntry& entry) {
    console::ClearScreen(door);
    console::EndLine(door);
    for (const ReviewLine& line : kReview) {
        console::Print(door, line.label, line.labelColour);
        console::Print(door, entry.field(line.field), line.valueColour);
        console::EndLine(door);
    }
    console::EndLine(door);
    console::EndLine(door);
}

// Whether the directory has no room for another entry. A directory that is not there has room,
// and is not made by asking.
bool DirectoryIsFull(core::Door& door) {
    std::optional<DirectoryFile> file = OpenExistingDirectory(kDirectoryFileName, CallLockWait(door));
    return file && CountEntries(*file) >= DirectoryCapacity();
}

// Whether the entry was saved: another node may have filled the directory since the dialogue began.
bool SaveEntry(core::Door& door, const DirectoryEntry& entry) {
    DirectoryFile file = OpenDirectory(door);
    bool saved = AppendEntry(file, entry);
    CloseDirectory(file);
    return saved;
}

}  // namespace

// A full directory is said so before the dialogue, and is not touched.
Screen AddEntry(core::Door& door) {
    if (DirectoryIsFull(door)) return Screen{FullDirectoryMenu};
    console::ClearScreen(door);
    console::EndLine(door);
    std::string answer = WholeAnswer(Ask(door, "Do you wish to Add a New BBS to the Listing? (Y/N)", ConsoleColour::Red));
    if (answer == "N") return Screen{MainMenu};
    if (answer != "Y") return Screen{AddEntry};

    DirectoryEntry entry;
    if (!AskFields(door, entry)) return Screen{MainMenu};
    ShowReview(door, entry);
    if (FirstOfAnswer(Ask(door, "Is this alright? (Y/n): ", ConsoleColour::Red)) != 'Y') return Screen{AddEntry};
    if (!SaveEntry(door, entry)) return Screen{FullDirectoryMenu};
    return Screen{MainMenu};
}

}  // namespace directory
