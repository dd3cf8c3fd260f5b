#include <array>
#include <string>

#include "console/output.h"
#include "directory/answer.h"
#include "directory/box_characters.h"
#include "directory/call_directory.h"
#include "directory/screen.h"
#include "startup/door.h"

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

// Asks for the seven fields into currentEntry; false when the caller gave no board name.
bool AskFields(startup::Door& door) {
    console::ClearScreen(door);
    console::EndLine(door);
    for (const FieldQuestion& question : kQuestions) {
        if (question.field != Field::bbsName) console::EndLine(door);
        console::Print(door, question.ruler, question.rulerColour);
        console::EndLine(door);
        Ask(door, Blanks(question.indent), ConsoleColour::White);
        SetField(door.currentEntry, question.field, door.input.inputLine);
        // An empty line drops the dialogue; a name of blanks is a name.
        if (question.field == Field::bbsName && door.input.inputLine.empty()) return false;
    }
    return true;
}

void ShowReview(startup::Door& door) {
    console::ClearScreen(door);
    console::EndLine(door);
    for (const ReviewLine& line : kReview) {
        console::Print(door, line.label, line.labelColour);
        console::Print(door, door.currentEntry.field(line.field), line.valueColour);
        console::EndLine(door);
    }
    console::EndLine(door);
    console::EndLine(door);
}

// A full directory drops the entry without a word, as if it had been saved.
void SaveEntry(startup::Door& door) {
    DirectoryFile file = OpenDirectory(door);
    AppendEntry(file, door.currentEntry);
    CloseDirectory(file);
}

}  // namespace

Screen AddEntry(startup::Door& door) {
    console::ClearScreen(door);
    console::EndLine(door);
    Ask(door, "Do you wish to Add a New BBS to the Listing? (Y/N)", ConsoleColour::Red);
    std::string answer = WholeAnswer(door);
    if (answer == "N") return Screen{MainMenu};
    if (answer != "Y") return Screen{AddEntry};

    if (!AskFields(door)) return Screen{MainMenu};
    ShowReview(door);
    Ask(door, "Is this alright? (Y/n): ", ConsoleColour::Red);
    if (FirstOfAnswer(door) != 'Y') return Screen{AddEntry};
    SaveEntry(door);
    return Screen{MainMenu};
}

}  // namespace directory
