#include "startup/real_platform.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/factories.h"
#include "platform/signals.h"
#include "platform/terminal_text.h"
#include "core/door.h"
#include "startup/door_commands.h"
#include "startup/start_door.h"

namespace startup {

int RunFromCommandLine(int argc, char** argv) {
    std::string tail = CommandTail(argc, argv);
    // The door's own commands come first: a first argument that starts with -- is never a path.
    if (IsDoorCommand(argc, argv, tail)) return RunDoorCommand(argc, argv);
    if (tail.empty()) {
        // Nothing is set up, nothing is touched: the terminal gets the line as it is.
        std::fputs("NO CONFIGURATION FILE GIVEN\n", stdout);
        std::fflush(stdout);
        TellUsage("");
        return 2;
    }
    // First of all: what the host left open is noted before the door opens anything of its own.
    auto lines = platform::MakeLineOpener();
    platform::InstallSignalHandlers();
    auto console = platform::MakeConsole(lines->mayOpenStdio());
    auto shell = platform::MakeShell(*console);
    platform::SystemClock clock;
    platform::PollWaiter waiter;
    platform::Syslog log;
    platform::Platform machine{*console, clock, *lines, *shell, waiter, log};
    int status;
    std::string reason;
    {
        core::Door door(machine);
        status = core::ExitStatusFor(RunDoor(door, tail));
        reason = door.failure.reasonForStandardError;
    }
    console->restore();
    // Where the sysop looks first: the host's log of the door's standard error, or the terminal
    // the console has just given back.
    if (!reason.empty()) std::fprintf(stderr, "norvika-door: %s\n", platform::PrintableForTerminal(reason).c_str());
    return status;
}

}  // namespace startup
