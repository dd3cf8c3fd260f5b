#include "directory/answer.h"

#include "console/door_text.h"
#include "console/output.h"
#include "console/prompts.h"
#include "core/door.h"

namespace directory {

using console::UpperCase;

void Ask(core::Door& door, std::string_view prompt, console::ConsoleColour colour) {
    console::Print(door, prompt, colour);
    console::Print(door, "", console::ConsoleColour::White);
    console::ReadLine(door);
}

std::string WholeAnswer(const core::Door& door) { return UpperCase(door.input.inputLine); }

char FirstOfAnswer(const core::Door& door) {
    const std::string& line = door.input.inputLine;
    return line.empty() ? '\0' : UpperCase(line.substr(0, 1))[0];
}

}  // namespace directory
