/*
 * Mirrors the door's output to the sysop's screen and the caller's line. Text waits in outputText
 * and a colour code in pendingColourCode until FlushOutput sends them in the middle of a line or
 * EndLine finishes the piece. EndLine also redraws the minutes figure, counts towards the page
 * pause and runs the time checks. Key checkpoints stand between these steps, so a hot key's
 * handler may run and print there.
 */
#include "console/output.h"

#include <string>

#include "platform/system/system_error.h"
#include "core/door.h"
#include "core/end_call.h"
#include "core/run_time_error.h"
#include "console/call_clock.h"
#include "console/key_checkpoint.h"
#include "console/prompts.h"

namespace console {
namespace {

constexpr int kPageLength = 23;
constexpr int kMinutesRow = 24;
constexpr int kMinutesColumn = 76;

// Draws the minutes-left figure at row 24 when it has changed since it was last drawn.
void RefreshMinutesFigure(core::Door& door) {
    if (!door.clock.timeLimitStarted) return;
    std::string figure = NumberText(MinutesLeft(door));
    auto& out = door.output;
    if (figure == out.shownMinutesText) return;
    auto& screen = door.screen;
    platform::CursorPlace place = screen.cursorPlace();
    std::string shown = MinutesFigureAsShown(figure);
    // Row 24 lies outside the usual region of rows 1 to 23, so the region is widened for the
    // drawing and set back afterwards.
    screen.setRegion(1, kMinutesRow);
    screen.setCursorVisible(false);
    screen.setColour(0, 15);
    screen.locate(kMinutesRow, kMinutesColumn);
    // Four blanks; a fifth where a figure too long for four columns stood or stands.
    bool wide = shown.size() > 4 || MinutesFigureAsShown(out.shownMinutesText).size() > 4;
    screen.print(wide ? "     " : "    ");
    screen.locate(kMinutesRow, kMinutesColumn);
    screen.print(shown);
    screen.setRegion(1, kPageLength);
    screen.moveTo(place);
    screen.setCursorVisible(true);
    out.shownMinutesText = figure;
    // Leaves the console in 11, the number ConsoleNumber gives Cyan (9 + 2), whatever colour was
    // set before.
    screen.setColour(11, 0);
}

}  // namespace

bool CallerLineOpen(const core::Door& door) { return !core::IsLocalCall(door) && door.callerChannel != nullptr; }

void SendToCaller(core::Door& door, std::string_view bytes) {
    if (!CallerLineOpen(door) || bytes.empty()) return;
    try {
        door.callerChannel->write(bytes);
    } catch (const core::RunTimeError&) {
        if (!door.failure.handling) throw;
    } catch (const platform::SystemError&) {
        if (!door.failure.handling) throw;
    }
}

void ConsolePrint(core::Door& door, std::string_view bytes) { door.screen.print(bytes); }

void FlushOutput(core::Door& door) {
    console::KeyCheckpoint(door);
    auto& out = door.output;
    if (!core::IsLocalCall(door)) {
        SendToCaller(door, out.pendingColourCode);
        SendToCaller(door, out.outputText);
    }
    ConsolePrint(door, out.outputText);
    out.pendingColourCode.clear();
    out.outputText.clear();
    core::CheckCarrier(door);
}

void PrintColoured(core::Door& door, ConsoleColour colour) {
    console::KeyCheckpoint(door);
    door.screen.setColour(ConsoleNumber(colour), 0);
    // After ClearAnsiCodes this code is empty and SendToCaller skips it, so the caller gets the
    // text without colour.
    door.output.pendingColourCode = door.output.ansiColourCode[static_cast<std::size_t>(colour)];
    FlushOutput(door);
}

void Print(core::Door& door, std::string_view text, ConsoleColour colour) {
    door.output.outputText = text;
    PrintColoured(door, colour);
}

void ClearScreen(core::Door& door) {
    console::KeyCheckpoint(door);
    door.output.linesSincePause = 0;
    door.screen.clearRegion();
    // The clear code travels as the pending colour code, so it reaches the caller ahead of any
    // text still in outputText.
    door.output.pendingColourCode = door.output.ansiClearCode;
    FlushOutput(door);
}

void EndLine(core::Door& door) {
    console::KeyCheckpoint(door);
    auto& out = door.output;
    RefreshMinutesFigure(door);
    console::KeyCheckpoint(door);

    ConsolePrint(door, out.outputText);
    bool lineEnds = !out.suppressLineEnd;
    // The flag holds for one call only, and is reset before the page prompt below can call EndLine
    // again.
    out.suppressLineEnd = false;
    if (lineEnds) door.screen.newLine();
    if (!core::IsLocalCall(door)) {
        SendToCaller(door, out.pendingColourCode);
        out.pendingColourCode.clear();
        SendToCaller(door, out.outputText);
        if (lineEnds) {
            SendToCaller(door, door.state.crText);
            if (door.state.sendLineFeeds) SendToCaller(door, door.state.lfText);
            if (CallerLineOpen(door)) door.callerChannel->flush();
        }
        core::CheckCarrier(door);
    }
    console::KeyCheckpoint(door);

    // The test is for equality, so the prompt's own EndLine calls, which count on to 24 and
    // beyond, start no second prompt before ReadLine sets the count back to 0.
    if (++out.linesSincePause == kPageLength) PressEnterToContinue(door);
    console::KeyCheckpoint(door);

    // Comes before the warning, so that a call past its end is closed and not first warned.
    EnforceTimeLimit(door);
    WarnTimeLeft(door);
    out.outputText.clear();
    out.suppressLineEnd = false;
}

void EndPiece(core::Door& door) {
    door.output.suppressLineEnd = true;
    EndLine(door);
}

void EmptyLine(core::Door& door) {
    door.output.outputText.clear();
    EndLine(door);
}

// Prints directly and not through EndLine, whose time checks call this function; outputText and
// the page count stay as they were.
void ShowNotice(core::Door& door, std::string_view notice) {
    console::KeyCheckpoint(door);
    ConsolePrint(door, notice);
    door.screen.newLine();
    if (!core::IsLocalCall(door)) {
        SendToCaller(door, notice);
        SendToCaller(door, "\r");
        if (CallerLineOpen(door)) door.callerChannel->flush();
    }
}

}  // namespace console
