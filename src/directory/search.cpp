// The three searches of the directory. Each goes through the entries in file order and shows every
// hit on a screen of its own, once, until the caller quits or the entries run out.
#include <string>
#include <string_view>

#include "core/door.h"
#include "console/door_text.h"
#include "console/output.h"
#include "console/prompts.h"
#include "directory/answer.h"
#include "directory/call_directory.h"
#include "directory/print_entry.h"
#include "directory/screen.h"

namespace directory {
namespace {

using console::ConsoleColour;

constexpr std::size_t kLongestNameText = 30;
constexpr std::size_t kLongestTypeText = 10;
constexpr std::size_t kAreaCodeLength = 3;

// Whether the upper-cased search text appears anywhere in the field, trailing blanks included.
bool Contains(std::string_view field, const std::string& text) {
    std::string value = console::UpperCase(field);
    for (std::size_t start = 0; start < value.size(); ++start)
        if (std::string_view(value).substr(start, text.size()) == text) return true;
    return false;
}

// Shows the entry and asks whether to go on; false when the caller quits the search.
bool ShowEntry(core::Door& door, const DirectoryEntry& entry) {
    console::ClearScreen(door);
    console::EndLine(door);
    console::EndLine(door);
    PrintEntry(door, entry);
    console::EndLine(door);
    return !console::ContinueOrQuit(door);
}

// Goes through the first n entries of the open file, showing those that match, then closes the file.
template <typename Matches>
Screen ShowMatches(core::Door& door, DirectoryFile& file, int n, Matches matches) {
    for (int k = 1; k <= n; ++k) {
        DirectoryEntry entry;
        ReadEntry(file, k, entry);
        if (matches(entry) && !ShowEntry(door, entry)) break;
    }
    CloseDirectory(file);
    return Screen{SearchMenu};
}

std::string AskSearchText(core::Door& door, std::string_view prompt) {
    console::ClearScreen(door);
    console::EndLine(door);
    console::EndLine(door);
    return Ask(door, prompt, ConsoleColour::Red);
}

}  // namespace

// The file is opened before the question, and opened again when the text is refused.
Screen SearchByName(core::Door& door) {
    DirectoryFile file = OpenDirectory(door);
    int n = EntriesToRead(file);
    std::string text = WholeAnswer(AskSearchText(door, "ENTER STRING TO SEARCH FOR: "));
    if (text.size() > kLongestNameText) return Screen{SearchByName};
    return ShowMatches(door, file, n, [&](const DirectoryEntry& e) { return Contains(e.field(Field::bbsName), text); });
}

// The area code is the first three characters of the stored number, compared as typed.
Screen SearchByAreaCode(core::Door& door) {
    std::string code = AskSearchText(door, "ENTER AREA CODE TO SEARCH FOR: ").substr(0, kAreaCodeLength);
    DirectoryFile file = OpenDirectory(door);
    return ShowMatches(door, file, EntriesToRead(file), [&](const DirectoryEntry& e) {
        return e.field(Field::phoneNumber).substr(0, kAreaCodeLength) == code;
    });
}

Screen SearchByType(core::Door& door) {
    std::string text = WholeAnswer(AskSearchText(door, "ENTER STRING TO SEARCH FOR: "));
    if (text.size() > kLongestTypeText) return Screen{SearchByType};
    DirectoryFile file = OpenDirectory(door);
    return ShowMatches(door, file, EntriesToRead(file), [&](const DirectoryEntry& e) { return Contains(e.field(Field::bbsType), text); });
}

}  // namespace directory
