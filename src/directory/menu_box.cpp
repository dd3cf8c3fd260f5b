/*
 * Draws the menu rows piece by piece, because each console::Print call takes one colour.
 */
#include "directory/menu_box.h"

#include <string>

#include "console/output.h"
#include "directory/box_characters.h"

namespace directory {

using console::ConsoleColour;

// Nothing is padded or cut here: lead, key, label and one blank must together fill the frame's
// inner width, as 2 + 1 + 25 + 1 = 29.
void PrintOptionRow(core::Door& door, ConsoleColour frame, int indent, std::string_view lead,
                    const MenuOption& option) {
    console::Print(door, Blanks(static_cast<std::size_t>(indent)) + kVertical, frame);
    console::Print(door, lead, option.leadColour);
    console::Print(door, option.key, option.keyColour);
    console::Print(door, option.label, option.labelColour);
    console::Print(door, std::string(" ") + kVertical, frame);
    EndRowWithShadow(door);
}

void EndRowWithShadow(core::Door& door) {
    console::Print(door, std::string(" ") + kFullBlock, ConsoleColour::White);
    console::EndLine(door);
}

}  // namespace directory
