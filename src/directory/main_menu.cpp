// The main menu screen: add, view, search or quit.
#include <array>
#include <string>

#include "core/door.h"
#include "core/program_identity.h"
#include "console/output.h"
#include "directory/answer.h"
#include "directory/box_characters.h"
#include "directory/capacity.h"
#include "directory/directory_entry.h"
#include "directory/menu_box.h"
#include "directory/screen.h"

namespace directory {
namespace {

using console::ConsoleColour;

// The title, the option rows, the empty rows and the bottom all start from this indent, and the
// shadow below the box from one column more.
constexpr int kIndent = 23;  // the box's left side is in column 24

// The labels are padded to the same 25 characters so that the right side of the frame lines up.
// The colours alternate from row to row.
constexpr std::array<MenuOption, 4> kOptions{{
    {ConsoleColour::Cyan, "A", ConsoleColour::White, ">dd a BBS to the Listing ", ConsoleColour::Cyan},
    {ConsoleColour::White, "V", ConsoleColour::Cyan, ">iew the BBS Listing     ", ConsoleColour::White},
    {ConsoleColour::Cyan, "S", ConsoleColour::White, ">earch Menu              ", ConsoleColour::Cyan},
    {ConsoleColour::White, "Q", ConsoleColour::Cyan, ">uit back to BBS         ", ConsoleColour::White},
}};

// The answers must match the keys drawn from kOptions; nothing else ties the two tables together.
struct Choice {
    std::string_view answer;
    ScreenRoutine next;
};

// Q does not leave at once: it leads to ExportBulletins as the next screen.
constexpr std::array<Choice, 4> kChoices{{
    {"A", AddEntry},
    {"V", ViewDirectory},
    {"S", SearchMenu},
    {"Q", ExportBulletins},
}};

void PrintEmptyRow(core::Door& door) {
    console::Print(door, Blanks(kIndent) + kVertical + Blanks(29) + kVertical, ConsoleColour::Red);
    EndRowWithShadow(door);
}

// The line above the menu, in the third of its empty rows, when the directory is full.
void SayDirectoryIsFull(core::Door& door) {
    // Leaves the line open, because the loop in DrawMenu ends it. The box therefore stands on the
    // same row with or without the notice.
    console::Print(door, "     The BBS Listing is full (", ConsoleColour::Red);
    console::Print(door, std::to_string(DirectoryCapacity()), ConsoleColour::White);
    console::Print(door, " BBSes): no more can be added.", ConsoleColour::Red);
}

void DrawMenu(core::Door& door, bool directoryFull) {
    console::ClearScreen(door);
    for (int i = 0; i < 5; ++i) {
        if (i == 2 && directoryFull) SayDirectoryIsFull(door);
        console::EndLine(door);
    }

    console::Print(door, Blanks(kIndent) + kTopLeft + kHorizontal, ConsoleColour::Red);
    console::Print(door, " " + std::string(core::kProgramName) + " " + core::kProgramVersion, ConsoleColour::White);  // columns 26 to 43
    // The inside of the box is 29 columns: one line piece, 18 for the title, this blank and 9 more
    // pieces. A name or version of another length needs another count here, or the corner leaves
    // column 54.
    console::Print(door, " " + Repeat(kHorizontal, 9) + kTopRight, ConsoleColour::Red);
    console::EndLine(door);
    PrintEmptyRow(door);
    for (const MenuOption& option : kOptions) PrintOptionRow(door, ConsoleColour::Red, kIndent, " <", option);
    PrintEmptyRow(door);
    console::Print(door, Blanks(kIndent) + kBottomLeft + Repeat(kHorizontal, 29) + kBottomRight, ConsoleColour::Red);
    EndRowWithShadow(door);
    // The shadow starts one column right of the frame and covers columns 25 to 56, two past the
    // right side.
    console::Print(door, Blanks(kIndent + 1) + Repeat(kUpperHalfBlock, 32), ConsoleColour::White);
    console::EndLine(door);
    console::EndLine(door);
}

// Only the whole answer counts: "A " or "Add" draws the menu again.
Screen AskChoice(core::Door& door) {
    std::string choice = WholeAnswer(Ask(door, "     Enter Choice >>>", ConsoleColour::Cyan));
    for (const Choice& c : kChoices)
        if (choice == c.answer) return Screen{c.next};
    // The screen is returned rather than called, so wrong answers do not nest. It is MainMenu even
    // after FullDirectoryMenu, so the redrawn menu is without the notice.
    return Screen{MainMenu};
}

}  // namespace

// The hub of the door.
Screen MainMenu(core::Door& door) {
    DrawMenu(door, false);
    return AskChoice(door);
}

// Differs from MainMenu in the notice alone; A still leads to AddEntry.
Screen FullDirectoryMenu(core::Door& door) {
    DrawMenu(door, true);
    return AskChoice(door);
}

}  // namespace directory
