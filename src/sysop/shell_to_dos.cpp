// Alt+D: the shell on the console's terminal, then the status bar.
#include <algorithm>
#include <string>

#include "platform/terminal/pc_colours.h"
#include "core/door.h"
#include "core/end_call.h"
#include "console/key_checkpoint.h"
#include "console/output.h"
#include "sysop/hot_key_handlers.h"
#include "sysop/print_on_console.h"

namespace sysop {
namespace {

using namespace platform;  // the PC colour numbers

// The one line the sysop sees above the shell's prompt, centred for the program's name.
void ShowExitHint(core::Door& door) {
    auto& screen = door.screen;
    const std::string& name = door.state.programName;
    screen.clearRegion();
    screen.locate(1, std::max(1, (54 - static_cast<int>(name.size())) / 2));
    PrintOnConsole(door, " Type", kYellow, kBlue);
    PrintOnConsole(door, " EXIT ", kWhite, kBlue);
    PrintOnConsole(door, "to return to " + name + " ", kYellow, kBlue);
    screen.newLine();
}

}  // namespace

// The text the interrupted work was about to print is dropped. The time spent in the shell is
// the caller's: neither the end of the call nor an input deadline moves. The shell is the sysop's
// until they leave it: a hang-up or the host's request to end that comes meanwhile ends the call
// the moment the shell exits, with nothing more said.
void ShellToDos(core::Door& door) {
    console::EmptyLine(door);
    console::EmptyLine(door);
    console::Print(door, "Sysop has dropped to DOS.  Please wait a sec...", console::ConsoleColour::Yellow);
    console::EndLine(door);

    ShowExitHint(door);
    door.platform.console.present(door.screen);
    door.platform.shell.run();
    console::EndIfRequested(door);
    core::CheckCarrier(door);

    door.screen.setColour(kYellow, kBlack);
    door.screen.clearRegion();
    ShowStatusBar(door);
    core::CheckCarrier(door);

    console::EmptyLine(door);
    console::Print(door, "Sysop has returned from DOS, You may now continue...", console::ConsoleColour::Yellow);
    console::EndLine(door);
    door.output.outputText = " ";
    console::EndLine(door);
}

}  // namespace sysop
