// F2: the caller's statistics on the console while the caller waits.
#include <string>
#include <vector>

#include "platform/terminal/pc_colours.h"
#include "core/door.h"
#include "core/end_call.h"
#include "console/door_text.h"
#include "console/key_checkpoint.h"
#include "console/output.h"
#include "sysop/hot_key_handlers.h"
#include "sysop/print_on_console.h"

namespace sysop {
namespace {

using namespace platform;  // the PC colour numbers

// How long one turn of the wait for the sysop's key may be.
constexpr int kSysopKeyTurnMs = 500;

// Sends straight to the caller, no colour code and no line feed, and lets it go at once.
void TellCaller(core::Door& door, const std::string& text) {
    if (!console::CallerLineOpen(door)) return;
    console::SendToCaller(door, text + "\r");
    door.callerChannel->flush();
}

// Waits for any key of the sysop's keyboard. This is no key checkpoint: hot keys pressed here
// act once the statistics are done. The caller's line is left out of the wait, so that bytes the
// caller sends meanwhile, which nobody reads here, cannot wake it again and again; the wait is
// cut into turns instead, each looking at the carrier, so that a caller who hangs up (or a host
// that asks the door to end) is not kept waiting for the sysop.
void WaitForSysopKey(core::Door& door) {
    auto& console = door.platform.console;
    while (!console.takeKey()) {
        console::EndIfRequested(door);
        core::CheckCarrier(door);
        // The sysop's terminal has gone: nobody is left to press the key.
        if (console.headless()) return;
        console.present(door.screen);
        int timeout = console.keyTimeoutMs();
        if (timeout < 0 || timeout > kSysopKeyTurnMs) timeout = kSysopKeyTurnMs;
        door.platform.waiter.wait(std::vector<int>{console.waitDescriptor()}, timeout);
    }
}

void NewLine(core::Door& door) { door.screen.newLine(); }

void ShowSorry(core::Door& door) {
    NewLine(door);
    PrintOnConsole(door, "Sorry ", kYellow);
    PrintOnConsole(door, "--", kWhite);
    PrintOnConsole(door, " You can only use this function with a remote user.", kLightBlue);
    NewLine(door);
    PrintOnConsole(door, "Press ", kLightRed);
    PrintOnConsole(door, "any", kBrown);
    PrintOnConsole(door, " key to continue.", kLightRed);
    NewLine(door);
    door.screen.setColour(kLightCyan, door.screen.background());
    NewLine(door);
    WaitForSysopKey(door);
}

void ShowLabelled(core::Door& door, const std::string& label, const std::string& value, int valueColour = kWhite) {
    PrintOnConsole(door, label, kLightCyan);
    PrintOnConsole(door, value, valueColour);
    NewLine(door);
}

void ShowStatistics(core::Door& door) {
    const auto& s = door.state;
    // The layout the statistics name is told apart case and all, unlike at start-up; DOOR32.SYS,
    // which has its own lines for these, in any case, as start-up reads it.
    bool wildcat = s.hostBbsType == "WILDCAT";
    bool door32 = console::UpperCase(s.hostBbsType) == "DOOR32";
    // DOOR32.SYS: the emulation, and the comm handle that names the line as DOOR.SYS's port does.
    const std::string& graphics = s.dropFileLines[door32 ? 10 : wildcat ? 6 : 20];
    const std::string& port = s.dropFileLines[door32 ? 2 : wildcat ? 29 : 1];

    auto& screen = door.screen;
    screen.clearRegion();
    screen.locate(1, 1);
    screen.setCursorVisible(true);
    NewLine(door);
    ShowLabelled(door, "Displaying user statistics for ", s.userName, kLightRed);
    NewLine(door);
    ShowLabelled(door, "Graphics Status: ", graphics);
    ShowLabelled(door, "Baud Rate:", s.baudText);
    ShowLabelled(door, "COM Port: ", port);
    NewLine(door);
    PrintOnConsole(door, "[Press any Key to Continue]", kLightRed);
    WaitForSysopKey(door);
    screen.clearRegion();
}

}  // namespace

// Leaves the text the interrupted work was about to print alone: it is printed after the return.
// Nothing here is a key checkpoint.
void ShowUserStats(core::Door& door) {
    if (core::IsLocalCall(door)) {
        ShowSorry(door);
        return;
    }
    for (const char* text : {" ", " ", "Please wait while the sysop performs a needed task.", " "}) TellCaller(door, text);
    ShowStatistics(door);
    TellCaller(door, "\x07Sysop has finished.  The " + door.state.programName + " will now resume.");
    console::ConsolePrint(door, door.state.programName + " has sucessfully resumed.");
    NewLine(door);
}

}  // namespace sysop
