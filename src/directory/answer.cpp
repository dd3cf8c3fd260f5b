#include "directory/answer.h"

#include "console/door_text.h"
#include "console/output.h"
#include "console/prompts.h"
#include "startup/door.h"

namespace directory {

using console::UpperCase;

void Ask(startup::Door& door, std::string_view prompt, console::ConsoleColour colour) {
    console::Print(door, prompt, colour);
    console::Print(door, "", console::ConsoleColour::White);
    console::ReadLine(door);
}

std::string WholeAnswer(const startup::Door& door) { return UpperCase(door.input.inputLine); }

char FirstOfAnswer(const startup::Door& door) {
    const std::string& line = door.input.inputLine;
    return line.empty() ? '\0' : UpperCase(line.substr(0, 1))[0];
}

}  // namespace directory
