#include "startup/real_platform.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/system/signals.h"
#include "platform/terminal/terminal_text.h"
#include "platform/factories.h"
#include "core/door.h"
#include "directory/capacity.h"
#include "startup/start_door.h"

namespace startup {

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

int RunCall(const std::string& commandTail) {
    if (!TakeCapacityFromEnvironment()) return 2;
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
        status = core::ExitStatusFor(RunDoor(door, commandTail));
        reason = door.failure.reasonForStandardError;
    }
    console->restore();
    // Where the sysop looks first: the host's log of the door's standard error, or the terminal
    // the console has just given back.
    if (!reason.empty()) std::fprintf(stderr, "norvika-door: %s\n", platform::PrintableForTerminal(reason).c_str());
    return status;
}

}  // namespace startup
