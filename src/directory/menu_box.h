#pragma once
// The pieces the two menu boxes share: an option row and the shadow at the end of a row.
#include <string_view>

#include "console/console_colour.h"

namespace core { struct Door; }

namespace directory {

// One choice of a menu as it is drawn: "<", the key letter, the rest of the label, each coloured.
struct MenuOption {
    console::ConsoleColour leadColour;
    std::string_view key;
    console::ConsoleColour keyColour;
    std::string_view label;
    console::ConsoleColour labelColour;
};

// The frame's left side after the indent, the lead (the blanks and "<"), the key, the label, the
// frame's right side and the shadow; then the line ends.
void PrintOptionRow(core::Door& door, console::ConsoleColour frame, int indent, std::string_view lead,
                    const MenuOption& option);
// A blank and the shadow block in White, and the end of the line.
void EndRowWithShadow(core::Door& door);

}  // namespace directory
