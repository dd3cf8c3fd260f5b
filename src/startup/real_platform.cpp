#include "startup/real_platform.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/factories.h"
#include "platform/signals.h"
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
    // --help and --version say what they say whatever the setting: they touch no directory.
    bool informs = argc > 1 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "--version");
    if (!informs && !TakeCapacityFromEnvironment()) return 2;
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
