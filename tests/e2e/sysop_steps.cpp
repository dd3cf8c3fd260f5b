#include "e2e/caller_title_screen.h"
#include "e2e/sysop_steps.h"

namespace e2e {
namespace {

// The last row of the text area; the status bar's rows below it are not the screens' own.
constexpr int kLastTextRow = 23;

// The row that shows the text, or 0.
int RowWith(const PtyTerminal& door, const std::string& text) {
    for (int row = 1; row <= kRows; ++row)
        if (door.row(row).find(text) != std::string::npos) return row;
    return 0;
}

// Whether the text is there with nothing below it in the text area. Curses draws a frame from the
// top down and the terminal may be read half-way through one, so until the rows below the text
// are blank they may still hold the screen before.
bool ShownLast(const PtyTerminal& door, const std::string& text) {
    int row = RowWith(door, text);
    if (row == 0) return false;
    for (int below = row + 1; below <= kLastTextRow; ++below)
        if (!door.rowTrimmed(below).empty()) return false;
    return true;
}

}  // namespace

int RowShowing(const PtyTerminal& door, const std::string& text) {
    for (int row = 1; row <= kRows; ++row)
        if (door.rowTrimmed(row) == text) return row;
    return 0;
}

testing::AssertionResult WaitForTitlePrompt(PtyTerminal& door) {
    bool drawn = door.waitFor([&] {
        return door.rowTrimmed(14).find(kTitlePrompt) != std::string::npos && door.rowTrimmed(24) != "";
    });
    if (drawn) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no title screen:\n" << door.screenText();
}

testing::AssertionResult Answer(PtyTerminal& door, const std::string& keys, const std::string& shown) {
    if (RowWith(door, shown) != 0)
        return testing::AssertionFailure() << "\"" << shown << "\" is already on the screen before typing \""
                                           << Visible(keys) << "\":\n" << door.screenText();
    door.send(keys);
    if (door.waitFor([&] { return ShownLast(door, shown); })) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "typing \"" << Visible(keys) << "\" did not lead to \"" << shown
                                       << "\" as the last text of the screen:\n" << door.screenText()
                                       << (door.ended() ? "(the door has ended)\n" : "");
}

testing::AssertionResult ShowStatistics(PtyTerminal& door) {
    door.send(kF2);
    if (door.waitFor([&] { return RowWith(door, "[Press any Key to Continue]") != 0; }))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "F2 did not lead to the statistics:\n" << door.screenText();
}

testing::AssertionResult DropToShell(PtyTerminal& door, const std::string& prompt) {
    door.send(kAltD);
    if (door.waitFor([&] { return RowWith(door, prompt) != 0; })) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "Alt+D did not lead to the shell's prompt \"" << prompt << "\":\n"
                                       << door.screenText();
}

}  // namespace e2e
