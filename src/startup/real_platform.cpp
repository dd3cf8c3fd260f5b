#include "startup/real_platform.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/system/process_end.h"
#include "platform/system/signals.h"
#include "platform/terminal/terminal_text.h"
#include "platform/factories.h"
#include "core/door.h"
#include "directory/capacity.h"
#include "directory/replacement_file.h"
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

namespace {

// The end of a call on the real platform, wherever it ended: the console is told and given back,
// the sysop reads the reason of a failure, and the process leaves with the call's exit status.
// What the call's screens held on the way back to RunDoor is memory, descriptors and their locks,
// which the kernel takes back at the exit, and a file being replaced, whose temporary file goes here.
[[noreturn]] void LeaveCall(core::Door& door, core::CallEnding ending) {
    directory::RemoveTemporaryFilesNow();
    TellConsoleCallEnded(door, ending);
    door.platform.console.restore();
    // Where the sysop looks first: the host's log of the door's standard error, or the terminal
    // the console has just given back.
    const std::string& reason = door.failure.reasonForStandardError;
    if (!reason.empty()) std::fprintf(stderr, "norvika-door: %s\n", platform::PrintableForTerminal(reason).c_str());
    platform::LeaveProcess(core::ExitStatusFor(ending));
}

}  // namespace

void RunCall(const std::string& commandTail) {
    if (!TakeCapacityFromEnvironment()) platform::LeaveProcess(2);
    // First of all: what the host left open is noted before the door opens anything of its own.
    auto lines = platform::MakeLineOpener();
    platform::InstallSignalHandlers();
    auto console = platform::MakeConsole(lines->mayOpenStdio());
    auto shell = platform::MakeShell(*console);
    platform::SystemClock clock;
    platform::PollWaiter waiter;
    platform::Syslog log;
    platform::Platform machine{*console, clock, *lines, *shell, waiter, log};
    core::Door door(machine);
    // A call that ends leaves from where it ended: a caller who hung up has the host waiting for
    // the door's exit, and unwinding a call's screens is the slowest way there.
    door.leaveAfterEnd = LeaveCall;
    LeaveCall(door, RunDoor(door, commandTail));
}

}  // namespace startup
