#include "core/door.h"
#include "console/output.h"
#include "console/prompts.h"
#include "directory/call_directory.h"
#include "directory/print_entry.h"
#include "directory/screen.h"

namespace directory {
namespace {

constexpr int kEntriesPerPage = 4;

}  // namespace

// Four entries to a page. The file stays open across the pages; only each read is locked, so a
// caller resting at a page never holds up another node's append.
Screen ViewDirectory(core::Door& door) {
    DirectoryFile file = OpenDirectory(door);
    int n = EntriesToRead(file);
    int shown = 0;
    for (;;) {
        console::ClearScreen(door);
        for (int onPage = 0; onPage < kEntriesPerPage && shown < n; ++onPage) {
            ++shown;
            DirectoryEntry entry;
            ReadEntry(file, shown, entry);
            PrintEntry(door, entry);
        }
        if (shown == n) break;
        if (console::ContinueOrQuit(door)) {
            CloseDirectory(file);
            return Screen{MainMenu};
        }
    }
    CloseDirectory(file);
    console::PressEnterToContinue(door);
    return Screen{MainMenu};
}

}  // namespace directory
