#include "startup/real_platform.h"

#include <cstdio>
#include <string>

#include "platform/factories.h"
#include "platform/signals.h"
#include "core/door.h"
#include "startup/start_door.h"
#include "core/program_identity.h"

namespace startup {
namespace {

const char* const kUsage =
    "Usage: norvika-door LOCAL | CONFIGURATION-FILE\n"
    "Norvika Door, a directory of bulletin boards for the callers of a BBS.\n"
    "  LOCAL               a call at the console, nobody on the line\n"
    "  CONFIGURATION-FILE  the 8-line file that names the drop file of the BBS host\n"
    "  --help, --version   print this or the version and exit\n";

}  // namespace

int RunFromCommandLine(int argc, char** argv) {
    std::string tail = CommandTail(argc, argv);
    if (tail == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (tail == "--version") {
        std::printf("%s %s\n", core::kProgramName, core::kProgramVersion);
        return 0;
    }
    if (tail.empty()) {
        // Nothing is set up, nothing is touched: the terminal gets the line as it is.
        std::fputs("NO CONFIGURATION FILE GIVEN\n", stdout);
        return 2;
    }
    platform::InstallSignalHandlers();
    auto console = platform::MakeConsole();
    auto lines = platform::MakeLineOpener();
    auto shell = platform::MakeShell(*console);
    platform::SystemClock clock;
    platform::PollWaiter waiter;
    platform::Syslog log;
    platform::Platform machine{*console, clock, *lines, *shell, waiter, log};
    int status;
    {
        core::Door door(machine);
        status = RunDoor(door, tail);
    }
    console->restore();
    return status;
}

}  // namespace startup
