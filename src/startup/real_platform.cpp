#include "startup/real_platform.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/factories.h"
#include "platform/signals.h"
#include "core/door.h"
#include "startup/door_commands.h"
#include "startup/start_door.h"

namespace startup {

int RunFromCommandLine(int argc, char** argv) {
    // The door's own commands come first: a first argument that starts with -- is never a path.
    if (argc > 1 && std::string_view(argv[1]).starts_with("--")) return RunDoorCommand(argc, argv);
    std::string tail = CommandTail(argc, argv);
    if (tail.empty()) {
        // Nothing is set up, nothing is touched: the terminal gets the line as it is.
        std::fputs("NO CONFIGURATION FILE GIVEN\n", stdout);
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
    {
        core::Door door(machine);
        status = core::ExitStatusFor(RunDoor(door, tail));
    }
    console->restore();
    return status;
}

}  // namespace startup
