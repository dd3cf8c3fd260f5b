// The status bar on rows 24 and 25, drawn after a shell.
#include <cmath>
#include <string>
#include <string_view>

#include "platform/terminal/pc_colours.h"
#include "core/door.h"
#include "console/call_clock.h"
#include "console/output.h"
#include "sysop/hot_key_handlers.h"

namespace sysop {
namespace {

using namespace platform;  // the PC colour numbers

constexpr int kBarRow = 24;
constexpr int kLegendRow = 25;
constexpr int kLastScrollingRow = 23;
constexpr int kBarWidth = 79;

constexpr int kNameColumn = 2;
constexpr int kRateColumn = 60;
constexpr int kMinutesColumn = 76;

struct LegendText {
    int column;
    const char* text;
};
constexpr LegendText kLegend[] = {
    {2, "[ALT-D]=Drop to DOS"},
    {24, "[F10]=Return to BBS    "},
    {49, "[F7]=Chat   "},
    {63, "[F2]=User's Stats "},
};

// Prints a text of row 24 from a column, cut short at lastColumn so that a long name cannot run
// into the next field or wrap onto the legend; returns the column after what was printed.
int PrintField(platform::TextScreen& screen, int column, std::string_view text, int lastColumn) {
    screen.locate(kBarRow, column);
    if (column > lastColumn) return column;
    std::string_view shown = text.substr(0, static_cast<std::size_t>(lastColumn - column + 1));
    screen.print(shown);
    return column + static_cast<int>(shown.size());
}

void DrawNameAndFigures(core::Door& door) {
    auto& screen = door.screen;
    const auto& s = door.state;
    std::string title = s.programName + " " + s.programVersion;
    int titleColumn = static_cast<int>(std::floor((kBarWidth - static_cast<double>(title.size())) / 2));

    // Name and title end at least one blank before the rate's "(", the rate before the minutes.
    int afterName = PrintField(screen, kNameColumn, s.userName, kRateColumn - 2);
    if (afterName > titleColumn) titleColumn = afterName + 1;
    PrintField(screen, titleColumn, title, kRateColumn - 2);
    PrintField(screen, kRateColumn, "(" + s.baudText + ")", kMinutesColumn - 2);
    PrintField(screen, kMinutesColumn, console::MinutesFigureAsShown(door.output.shownMinutesText) + " ",
               platform::kScreenColumns);
    screen.newLine();
}

}  // namespace

void ShowStatusBar(core::Door& door) {
    auto& screen = door.screen;
    auto& out = door.output;
    screen.setRegion(1, platform::kScreenRows);
    screen.clearAll();

    screen.locate(kBarRow, 1);
    screen.setCursorVisible(false);
    screen.setColour(kBlack, kWhite);
    out.outputText = std::string(kBarWidth, ' ');
    console::ConsolePrint(door, out.outputText);
    out.shownMinutesText = console::NumberText(console::MinutesLeft(door));
    DrawNameAndFigures(door);

    screen.locate(kLegendRow, 1);
    screen.setColour(kBlack, kWhite);
    console::ConsolePrint(door, out.outputText);
    for (const LegendText& legend : kLegend) {
        screen.locate(kLegendRow, legend.column);
        console::ConsolePrint(door, legend.text);
    }
    screen.locate(kBarRow, platform::kScreenColumns);
    console::ConsolePrint(door, " ");

    screen.setRegion(1, kLastScrollingRow);
    // The blanks that built the bar go out once more as a line of their own, to the caller too.
    console::PrintColoured(door, console::ConsoleColour::Yellow);
    out.outputText.clear();
    console::EndLine(door);
    screen.locate(1, 1);
    screen.setCursorVisible(true);
}

}  // namespace sysop
