// Q: both bulletins (and the web page and the dialing directory a configuration names), then the
// farewell.
#include <ctime>
#include <string>

#include "core/door.h"
#include "core/end_call.h"
#include "console/close_door.h"
#include "console/door_text.h"
#include "console/output.h"
#include "directory/answer.h"
#include "directory/box_characters.h"
#include "directory/call_directory.h"
#include "directory/html_page.h"
#include "directory/page_seen_marks.h"
#include "directory/screen.h"
#include "directory/syncterm_list.h"
#include "directory/write_bulletins.h"

namespace directory {
namespace {

using console::ConsoleColour;

// The board this door was written on, advertised as the caller leaves.
constexpr std::string_view kHomeBoardName = "Norvika Board";
constexpr std::string_view kHomeBoardPhone = "555-0142";

// Both bulletins, from the directory as the call finds it, and the web page and the SyncTERM
// dialing directory where the configuration names them; none may go over a file the call reads.
void WriteCallBulletins(core::Door& door) {
    DirectoryFile directoryFile = OpenDirectory(door);
    const auto& state = door.state;
    std::vector<FileInUse> filesInUse{{state.configurationPath, "the configuration file"},
                                      {state.dropFilePath, "the drop file"}};
    std::vector<FileInUse> pageFilesInUse = filesInUse;
    pageFilesInUse.push_back({state.plainBulletinPath, "the plain bulletin"});
    pageFilesInUse.push_back({state.ansiBulletinPath, "the ANSI bulletin"});
    // A page refused is refused before any bulletin is written.
    std::vector<FileInUse> listFilesInUse = pageFilesInUse;
    if (!state.htmlPagePath.empty()) listFilesInUse.push_back({state.htmlPagePath, "the web page"});
    if (!state.htmlPagePath.empty()) {
        std::vector<FileInUse> refused = pageFilesInUse;
        refused.push_back({directoryFile.path(), "the directory file"});
        CheckBulletinPath(state.htmlPagePath, refused);
    }
    if (!state.syncTermPath.empty()) {
        std::vector<FileInUse> refused = listFilesInUse;
        refused.push_back({directoryFile.path(), "the directory file"});
        CheckBulletinPath(state.syncTermPath, refused);
    }
    WriteBulletins(&directoryFile, {state.plainBulletinPath, state.ansiBulletinPath}, filesInUse);
    if (!state.htmlPagePath.empty()) {
        DirectoryFile again = OpenDirectory(door);
        // Whose list it is: the board the configuration names (a LOCAL call has none).
        PageOptions options;
        if (!state.configurationPath.empty()) options.title = PageTitleOf(state.returnToName);
        options.written = WrittenAt(door.platform.clock.now());
        // What --probe saw of each board, once a probe has run beside the directory.
        options.seenOf = PageSeenMarks(kSeenFileName);
        if (!state.syncTermPath.empty()) options.dialingDirectory = DialingDirectoryLink(state.htmlPagePath, state.syncTermPath);
        WriteHtmlPage(&again, state.htmlPagePath, pageFilesInUse, options);
    }
    if (!state.syncTermPath.empty()) {
        DirectoryFile again = OpenDirectory(door);
        WriteSyncTermList(&again, state.syncTermPath, listFilesInUse, static_cast<std::int64_t>(std::time(nullptr)));
    }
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
    WriteCallBulletins(door);
    ShowFarewell(door);
    console::CloseDoor(door, core::CallEnding::Quit);
}

}  // namespace directory
