#include "console/console_colour.h"

#include <array>
#include <string>

#include "core/door.h"

namespace console {
namespace {

constexpr std::array<std::string_view, core::kColourCount> kAnsiTails = {
    "[1;34;40m", "[1;32;40m", "[1;36;40m", "[1;31;40m", "[1;35;40m", "[1;33;40m", "[1;37;40m"};

}  // namespace

int ConsoleNumber(ConsoleColour colour) { return 9 + static_cast<int>(colour); }

std::string_view AnsiCodeTail(ConsoleColour colour) { return kAnsiTails[static_cast<std::size_t>(colour)]; }

void SetAnsiCodes(core::Door& door) {
    auto& out = door.output;
    out.ansiEscape = "\x1b";
    // ANSI.SYS and BBS terminals home the cursor on a clear; xterm and most terminals of today do
    // not, and would start every screen where the last one ended: the clear homes it too.
    out.ansiClearCode = out.ansiEscape + "[2J" + out.ansiEscape + "[H";
    for (std::size_t i = 0; i < kAnsiTails.size(); ++i) out.ansiColourCode[i] = out.ansiEscape + std::string(kAnsiTails[i]);
}

void ClearAnsiCodes(core::Door& door) {
    auto& out = door.output;
    out.ansiEscape.clear();
    out.ansiClearCode.clear();
    for (auto& code : out.ansiColourCode) code.clear();
}

}  // namespace console
