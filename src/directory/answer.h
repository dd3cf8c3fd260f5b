#pragma once
// Asking the caller and reading the answer as the directory screens compare it.
#include <string>
#include <string_view>

#include "console/console_colour.h"

namespace core { struct Door; }

namespace directory {

// Prints the prompt in its colour, echoes the typing in White and returns the answer.
std::string Ask(core::Door& door, std::string_view prompt, console::ConsoleColour colour);

// The whole answer, upper-cased.
std::string WholeAnswer(const std::string& answer);
// The first character of the answer, upper-cased; 0 for an empty answer.
char FirstOfAnswer(const std::string& answer);

}  // namespace directory
