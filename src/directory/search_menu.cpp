/*
 * Draws the boxed search menu, reads one answer and looks its first character up in a table of
 * screen routines. The chosen routine is returned, not called, and a key that matches nothing
 * returns this same menu, which is then drawn afresh. The rows shown and the keys accepted come
 * from separate tables, so a new search needs an entry in both.
 */
#include <array>
#include <string>

#include "core/door.h"
#include "core/program_identity.h"
#include "console/output.h"
#include "directory/answer.h"
#include "directory/box_characters.h"
#include "directory/menu_box.h"
#include "directory/screen.h"

namespace directory {
namespace {

using console::ConsoleColour;

constexpr int kIndent = 26;  // the box's left side is in column 27

// Each label is padded to 18 characters, which keeps the right side of the box straight. The
// colours alternate from row to row, and kQuit carries the alternation on.
constexpr std::array<MenuOption, 3> kSearches{{
    {ConsoleColour::White, "B", ConsoleColour::Cyan, ">BS Name          ", ConsoleColour::White},
    {ConsoleColour::Cyan, "P", ConsoleColour::White, ">hone Number      ", ConsoleColour::Cyan},
    {ConsoleColour::White, "T", ConsoleColour::Cyan, ">ype of BBS       ", ConsoleColour::White},
}};
constexpr MenuOption kQuit{ConsoleColour::Cyan, "Q", ConsoleColour::White, ">uit to Main Menu ", ConsoleColour::Cyan};

struct Choice {
    char key;
    ScreenRoutine next;
};

constexpr std::array<Choice, 4> kChoices{{
    {'B', SearchByName},
    {'P', SearchByAreaCode},
    {'T', SearchByType},
    {'Q', MainMenu},
}};

// One blank, 21 line characters and one blank fill the 23 columns between the sides, so the right
// side is in column 51.
void PrintSeparator(core::Door& door) {
    console::Print(door, Blanks(kIndent) + kVertical + " " + Repeat(kHorizontal, 21) + " " + kVertical,
                   ConsoleColour::Blue);
    EndRowWithShadow(door);
}

void DrawMenu(core::Door& door) {
    console::ClearScreen(door);
    for (int i = 0; i < 4; ++i) console::EndLine(door);

    console::Print(door, Blanks(kIndent) + kTopLeft + kHorizontal, ConsoleColour::Blue);
    // The name and version must keep to these 18 columns, or the top right corner leaves column
    // 51.
    console::Print(door, " " + std::string(core::kProgramName) + " " + core::kProgramVersion, ConsoleColour::Yellow);  // columns 29 to 46
    console::Print(door, " " + Repeat(kHorizontal, 3) + kTopRight, ConsoleColour::Blue);
    console::EndLine(door);
    PrintSeparator(door);
    console::Print(door, Blanks(kIndent) + kVertical, ConsoleColour::Blue);
    console::Print(door, "  Search by:          ", ConsoleColour::Green);
    console::Print(door, std::string(" ") + kVertical, ConsoleColour::Blue);
    EndRowWithShadow(door);
    console::Print(door, Blanks(kIndent) + kVertical + Blanks(23) + kVertical, ConsoleColour::Blue);
    EndRowWithShadow(door);
    for (const MenuOption& option : kSearches) PrintOptionRow(door, ConsoleColour::Blue, kIndent, "  <", option);
    PrintSeparator(door);
    PrintOptionRow(door, ConsoleColour::Blue, kIndent, "  <", kQuit);
    PrintSeparator(door);
    console::Print(door, Blanks(kIndent) + kBottomLeft + Repeat(kHorizontal, 23) + kBottomRight, ConsoleColour::Blue);
    EndRowWithShadow(door);
    // The bottom shadow covers columns 28 to 53, one column in from the left side and two past the
    // right.
    console::Print(door, Blanks(kIndent + 1) + Repeat(kUpperHalfBlock, 26), ConsoleColour::White);
    console::EndLine(door);
    console::EndLine(door);
}

}  // namespace

// Only the first character counts: "bob" searches by name.
Screen SearchMenu(core::Door& door) {
    DrawMenu(door);
    char key = FirstOfAnswer(Ask(door, "  ENTER CHOICE >>> ", ConsoleColour::Cyan));
    for (const Choice& c : kChoices)
        if (key == c.key) return Screen{c.next};
    return Screen{SearchMenu};
}

}  // namespace directory
