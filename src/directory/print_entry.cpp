/*
 * Prints one directory entry as three lines of coloured labels and fields, then a ruled line that
 * parts it from the next.
 */
#include "directory/print_entry.h"

#include "core/door.h"
#include "console/output.h"
#include "directory/box_characters.h"

namespace directory {

using console::ConsoleColour;
using console::Print;

// Fields go out untrimmed, unlike on the web page: their padding is what keeps the labels after
// them in the same column from entry to entry. A changed label width shifts everything to its
// right.
void PrintEntry(core::Door& door, const DirectoryEntry& entry) {
    Print(door, "BBS: ", ConsoleColour::Red);
    Print(door, entry.field(Field::bbsName), ConsoleColour::Yellow);
    Print(door, "     PHONE: ", ConsoleColour::Blue);
    Print(door, entry.field(Field::phoneNumber), ConsoleColour::Green);
    Print(door, "     BAUD: ", ConsoleColour::Cyan);
    Print(door, entry.field(Field::maxBaud), ConsoleColour::White);
    console::EndLine(door);

    Print(door, "SYSOP: ", ConsoleColour::Cyan);
    Print(door, entry.field(Field::sysopName), ConsoleColour::White);
    Print(door, "     TYPE: ", ConsoleColour::Yellow);
    Print(door, entry.field(Field::bbsType), ConsoleColour::Red);
    Print(door, "     HOURS: ", ConsoleColour::Green);
    Print(door, entry.field(Field::hours), ConsoleColour::Blue);
    console::EndLine(door);

    Print(door, "NOTES: ", ConsoleColour::Yellow);
    Print(door, entry.field(Field::notes), ConsoleColour::Cyan);
    console::EndLine(door);

    // The rule is a fixed 64 characters, not measured from the lines above.
    Print(door, Repeat(kHorizontal, 64), ConsoleColour::White);
    console::EndLine(door);
}

}  // namespace directory
