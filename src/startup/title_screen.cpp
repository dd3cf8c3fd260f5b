// The title screen a call starts with.
#include <string>

#include "platform/system/cp437.h"
#include "core/door.h"
#include "core/program_identity.h"
#include "console/output.h"
#include "startup/start_door.h"

namespace startup {
namespace {

using console::ConsoleColour;

// The program's name in block letters of box-drawing characters, five rows to a letter.
struct Letter {
    // UTF-8 text. All five rows of a letter need the same number of characters, trailing blanks
    // included, or the letters to its right shift from row to row.
    const char* rows[5];
};
constexpr Letter kN{{"┌┐ ┬", "││ │", "│└┐│", "│ ││", "┴ └┘"}};
constexpr Letter kO{{"┌─┐", "│ │", "│ │", "│ │", "└─┘"}};
constexpr Letter kR{{"┌─┐", "│ │", "├┬┘", "│└┐", "┴ ┴"}};
constexpr Letter kV{{"┬  ┬", "│  │", "│  │", "└┐┌┘", " └┘ "}};
constexpr Letter kI{{"┬", "│", "│", "│", "┴"}};
constexpr Letter kK{{"┬ ┬", "│┌┘", "├┤ ", "│└┐", "┴ ┴"}};
constexpr Letter kA{{"┌─┐", "│ │", "├─┤", "│ │", "┴ ┴"}};
constexpr Letter kD{{"┬─┐", "│ │", "│ │", "│ │", "┴─┘"}};
// With the blank BannerRow puts on either side, the two words stand four columns apart.
constexpr Letter kGap{{"  ", "  ", "  ", "  ", "  "}};
constexpr const Letter* kBanner[] = {&kN, &kO, &kR, &kV, &kI, &kK, &kA, &kGap, &kD, &kO, &kO, &kR};

std::string BannerRow(int row) {
    std::string text(15, ' ');
    for (const Letter* letter : kBanner) {
        // Compares addresses, not positions: it works because kN stands in the banner only once. A
        // second kN would lose the blank before it.
        if (letter != kBanner[0]) text += ' ';
        // Converted here to one byte per column: 15 blanks, 35 columns of letters and 11
        // separators make a row of 61.
        text += platform::Cp437FromUtf8(letter->rows[row]);
    }
    return text;
}

// Already the CP437 byte for the horizontal line, so it must not go through Cp437FromUtf8. It
// spans columns 13 to 67.
std::string Rule() { return std::string(12, ' ') + std::string(55, '\xC4'); }

}  // namespace

void ShowTitleScreen(core::Door& door) {
    console::ClearScreen(door);
    console::EndLine(door);
    console::Print(door, Rule(), ConsoleColour::Cyan);
    console::EndLine(door);
    // The bound must match the size of Letter::rows.
    for (int row = 0; row < 5; ++row) {
        console::Print(door, BannerRow(row), ConsoleColour::Yellow);
        console::EndLine(door);
    }
    console::Print(door, Rule(), ConsoleColour::Cyan);
    console::EndLine(door);
    console::EndLine(door);
    console::EndLine(door);
    // Three prints build one line in two colours; the line ends only after the last.
    console::Print(door, std::string(24, ' ') + std::string(4, '\xC4'), ConsoleColour::Red);
    console::Print(door, std::string(" Version ") + core::kProgramVersionShort, ConsoleColour::White);
    console::Print(door, " " + std::string(14, '\xC4'), ConsoleColour::Red);
    console::EndLine(door);
    console::EndLine(door);
    console::EndLine(door);
}

}  // namespace startup
