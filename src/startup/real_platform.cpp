#include "startup/real_platform.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/signals.h"
#include "platform/terminal/terminal_text.h"
#include "platform/factories.h"
#include "core/door.h"
#include "directory/capacity.h"
#include "startup/door_commands.h"
#include "startup/start_door.h"

namespace startup {
namespace {

// NORVIKA_CAPACITY, taken before anything else: a value that is no capacity stops the door with
// a message on standard error before it touches a file, a call's as a command's. Whether it did.
bool TakeCapacityFromEnvironment() {
    const char* text = std::getenv(directory::kCapacityVariable);
    if (text == nullptr) return true;
    std::optional<int> capacity = directory::ParseCapacity(text);
    if (!capacity) {
        std::fprintf(stderr, "norvika-door: %s\n", directory::CapacityRefusal(directory::kCapacityVariable, text).c_str());
        return false;
    }
    directory::SetDirectoryCapacity(*capacity);
    return true;
}

}  // namespace

int RunFromCommandLine(int argc, char** argv) {
    std::string tail = CommandTail(argc, argv);
    // --help and --version say what they say whatever the setting: they touch no directory.
    std::string_view first = argc > 1 ? argv[1] : "";
    bool informs = first == "--help" || first == "--version" || first == "-h" || first == "-V";
    if (!informs && !TakeCapacityFromEnvironment()) return 2;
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
