#include <string>
#include <vector>

#include "console/door_text.h"
#include "console/close_door.h"
#include "console/output.h"
#include "directory/answer.h"
#include "directory/box_characters.h"
#include "directory/bulletin_file.h"
#include "directory/call_directory.h"
#include "directory/screen.h"
#include "core/door.h"
#include "core/end_call.h"

namespace directory {
namespace {

using console::ConsoleColour;

// The board this door was written on, advertised as the caller leaves.
constexpr std::string_view kHomeBoardName = "Norvika Board";
constexpr std::string_view kHomeBoardPhone = "555-0142";

const std::string kEsc = "\x1b";
const std::string kAnsiClear = kEsc + "[2J";
const std::string kAnsiRed = kEsc + "[1;31m";
const std::string kAnsiGreen = kEsc + "[1;32m";
const std::string kAnsiYellow = kEsc + "[1;33m";
const std::string kAnsiCyan = kEsc + "[1;36m";
const std::string kAnsiWhite = kEsc + "[1;37m";

std::string Text(const DirectoryEntry& entry, Field field) { return std::string(entry.field(field)); }

void WriteHeaders(BulletinFile& plain, BulletinFile& ansi) {
    plain.writeLine(" ");
    plain.writeLine(" " + Repeat(kHorizontal, 4) + " CURRENT BBS LISTING " + Repeat(kHorizontal, 12));
    plain.writeLine(" ");
    ansi.writeLine(kAnsiClear);
    ansi.writeLine(kAnsiWhite + Repeat(kHorizontal, 4) + " " + kAnsiRed + "CURRENT BBS LISTING" + kAnsiWhite + " " +
                   Repeat(kHorizontal, 12));
    ansi.writeLine(" ");
}

// Every field at its full width, so that the columns of the bulletin line up.
void WriteEntry(const DirectoryEntry& e, BulletinFile& plain, BulletinFile& ansi) {
    plain.writeLine("BBS: " + Text(e, Field::bbsName) + "     PHONE: " + Text(e, Field::phoneNumber) +
                    "     BAUD: " + Text(e, Field::maxBaud));
    ansi.writeLine(kAnsiRed + "BBS: " + kAnsiYellow + Text(e, Field::bbsName) + kAnsiGreen + "    PHONE: " +
                   kAnsiYellow + Text(e, Field::phoneNumber) + kAnsiGreen + "    BAUD: " + kAnsiYellow +
                   Text(e, Field::maxBaud));
    plain.writeLine("SYSOP: " + Text(e, Field::sysopName) + "   TYPE: " + Text(e, Field::bbsType) +
                    "   HOURS: " + Text(e, Field::hours));
    ansi.writeLine(kAnsiCyan + "SYSOP: " + kAnsiWhite + Text(e, Field::sysopName) + kAnsiCyan + "    TYPE: " +
                   kAnsiGreen + Text(e, Field::bbsType) + kAnsiYellow + "    HOURS: " + kAnsiCyan +
                   Text(e, Field::hours));
    plain.writeLine("NOTES: " + Text(e, Field::notes));
    ansi.writeLine(kAnsiYellow + "NOTES: " + kAnsiCyan + Text(e, Field::notes));
    plain.writeLine(Repeat(kHorizontal, 67));
    ansi.writeLine(kAnsiWhite + Repeat(kHorizontal, 67));
}

// Both bulletins are written out before either replaces its old one.
void WriteBulletins(core::Door& door) {
    DirectoryFile directoryFile = OpenDirectory(door);
    auto& state = door.state;
    // Nothing is written before both paths are found fit: a refused one leaves every file as it was.
    const std::vector<FileInUse> filesInUse = {{directoryFile.path(), "the directory file"},
                                               {state.configurationPath, "the configuration file"},
                                               {state.dropFilePath, "the drop file"}};
    CheckBulletinPath(state.plainBulletinPath, filesInUse);
    CheckBulletinPath(state.ansiBulletinPath, filesInUse);
    BulletinFile plain(state.plainBulletinPath);
    BulletinFile ansi(state.ansiBulletinPath);
    WriteHeaders(plain, ansi);
    int n = EntriesToRead(directoryFile);
    for (int k = 1; k <= n; ++k) {
        DirectoryEntry entry;
        ReadEntry(directoryFile, k, entry);
        WriteEntry(entry, plain, ansi);
    }
    CloseDirectory(directoryFile);
    plain.complete();
    ansi.complete();
    plain.replaceOld();
    ansi.replaceOld();
}

void ShowFarewell(core::Door& door) {
    console::Print(door, Blanks(14) + kTopLeft + Repeat(kHorizontal, 49) + kTopRight, ConsoleColour::White);
    console::EndLine(door);
    console::Print(door, Blanks(14) + kVertical, ConsoleColour::White);
    std::string_view leaving = "  You are now leaving the Norvika Door V. 3.2  ";  // from column 16
    console::Print(door, leaving, ConsoleColour::Yellow);
    console::Print(door, Blanks(64 - 15 - leaving.size()) + kVertical, ConsoleColour::White);
    console::EndLine(door);
    console::Print(door, Blanks(14) + kBottomLeft + Repeat(kHorizontal, 49) + kBottomRight, ConsoleColour::White);
    console::EndLine(door);
    console::EndLine(door);

    console::Print(door, "After you get done on this BBS, why not call", ConsoleColour::White);
    console::Print(door, " " + std::string(kHomeBoardName) + "!", ConsoleColour::Red);
    console::Print(door, " where this door was", ConsoleColour::White);
    console::EndLine(door);
    console::Print(door, "written? The number is", ConsoleColour::White);
    console::Print(door, " " + std::string(kHomeBoardPhone), ConsoleColour::Green);
    console::Print(door, ". Maximum baud is", ConsoleColour::White);
    console::Print(door, " 2400", ConsoleColour::Yellow);
    console::Print(door, ".", ConsoleColour::White);
    console::EndLine(door);
}

}  // namespace

// The caller's way out: the whole directory goes into the two bulletins, then the farewell. The
// old machines' pause, a count to 2500, is over before anyone could read it, so nothing waits here.
Screen ExportBulletins(core::Door& door) {
    console::ClearScreen(door);
    console::EndLine(door);
    console::EndLine(door);
    WriteBulletins(door);
    ShowFarewell(door);
    console::CloseDoor(door, core::CallEnding::Quit);
}

}  // namespace directory
