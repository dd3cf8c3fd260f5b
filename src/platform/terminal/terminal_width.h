#pragma once
// Whether a descriptor is a terminal, and how many columns wide it is, for the sysop's commands that
// fit what they print to the terminal they print on.
#include <cstddef>
#include <optional>

namespace platform {

bool IsTerminal(int descriptor);

// The terminal's columns; nothing for a pipe or a file, or a terminal that does not say.
std::optional<std::size_t> TerminalColumns(int descriptor);

}  // namespace platform
