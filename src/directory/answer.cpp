/*
 * Puts a question to the caller and reduces the typed line to a form that can be compared.
 */
#include "directory/answer.h"

#include "core/door.h"
#include "console/door_text.h"
#include "console/output.h"
#include "console/prompts.h"

namespace directory {

using console::UpperCase;

std::string Ask(core::Door& door, std::string_view prompt, console::ConsoleColour colour) {
    console::Print(door, prompt, colour);
    // The empty piece only changes the colour, so the typing does not take the prompt's.
    console::Print(door, "", console::ConsoleColour::White);
    return console::ReadLine(door);
}

std::string WholeAnswer(const std::string& answer) { return UpperCase(answer); }

char FirstOfAnswer(const std::string& answer) { return answer.empty() ? '\0' : UpperCase(answer.substr(0, 1))[0]; }

}  // namespace directory
