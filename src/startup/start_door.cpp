#include "startup/start_door.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/system/system_error.h"
#include "platform/system/waiter.h"
#include "platform/terminal/terminal_text.h"
#include "core/door.h"
#include "core/end_call.h"
#include "core/program_identity.h"
#include "core/run_time_error.h"
#include "console/call_clock.h"
#include "console/door_text.h"
#include "console/output.h"
#include "console/prompts.h"
#include "directory/screen.h"
#include "failure/handle_run_time_error.h"
#include "sysop/arm_hot_keys.h"
#include "startup/drop_file.h"

namespace startup {
namespace {

// Gives a failure of this stretch of start-up its location code, unless it has one.
template <typename Steps>
void InStretch(int location, Steps steps) {
    try {
        steps();
    } catch (core::RunTimeError& error) {
        if (error.location == core::kLocationUnknown) error.location = location;
        throw;
    } catch (const platform::SystemError& error) {
        throw core::RunTimeError(error, location);
    }
}

// The failure goes to the one handler, with the stretch it happened in (the door's own when none
// was given) and its detail for the system log.
[[noreturn]] void Handle(core::Door& door, const core::RunTimeError& error) {
    int location = error.location == core::kLocationUnknown ? core::kLocationDoor : error.location;
    failure::HandleRunTimeError(door, error.number, location, core::WithSystemReason(error));
}

// A call without a terminal of its own listens for one to attach from elsewhere. One that cannot
// goes on without: the reason goes to the system log, since nobody is at a console to read it.
// Returns the reason; empty when it listens (or has a terminal).
std::string OfferConsole(core::Door& door) {
    try {
        door.platform.console.offerAttachment({door.state.node, door.state.userName, !door.state.isLocal});
    } catch (const platform::SystemError& error) {
        std::string reason = std::string("no console can attach to this call: ") + error.what();
        door.platform.log.error(reason);
        return reason;
    }
    return "";
}

// A local call without a console here (NORVIKA_CONSOLE=none, a terminal it cannot draw on, or
// started in the background) shows nothing on this terminal while it waits for the sysop: it says
// once on standard error what it waits for and how to end it. Its process id names it to
// --attach whatever other calls run on node 0.
void TellLocalCallWaits(core::Door& door, const std::string& offerFailure) {
    if (!door.platform.console.headless()) return;
    std::string process = std::to_string(::getpid());
    std::string waits = offerFailure.empty()
                            ? "this local call has no console here and waits for one: give norvika-door --attach " + process +
                                  " on another terminal"
                            : "this local call has no console here, and " + offerFailure;
    std::fprintf(stderr, "norvika-door: %s; Ctrl+C here (or kill %s) ends it\n",
                 platform::PrintableForTerminal(waits).c_str(), process.c_str());
}

// A local call has no caller: the sysop plays it, at the door's own terminal or at one attached
// from elsewhere. Started with no terminal at all (by cron, a script, or with its input and
// output redirected), nobody is there to play it: it ends before anything is shown or listens,
// unless headless was asked for (NORVIKA_CONSOLE=none), which is how a local call is meant to be
// played from an attached console.
void RefuseLocalCallWithoutTerminal(core::Door& door) {
    if (!door.platform.console.withoutAnyTerminal()) return;
    std::fputs("norvika-door: a local call needs a terminal for the sysop's keys, and there is none: start it in a "
               "terminal, or with NORVIKA_CONSOLE=none to play it from norvika-door --attach\n",
               stderr);
    throw core::CallEnded{core::CallEnding::NoTerminal};
}

void SetLocalDefaults(core::Door& door) {
    auto& s = door.state;
    s.isLocal = true;
    s.hostBbsType = "WILDCAT";
    s.userName = "Sysop";
    s.baudText = "Local";
    s.dropFileLines[5] = "999";
    s.minutesLeftText = "999";
    s.returnToName = "DOS";
    // Without a configuration file the bulletins keep the door's own names.
    s.plainBulletinPath = kLocalPlainBulletin;
    s.ansiBulletinPath = kLocalAnsiBulletin;
}

}  // namespace

std::string CommandTail(int argc, const char* const argv[]) {
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    tail.erase(0, std::min(tail.find_first_not_of(' '), tail.size()));
    return tail;
}

void SetUpCall(core::Door& door, const std::string& commandTail) {
    auto& s = door.state;
    door.screen.clearAll();
    s.commandArg = console::UpperCase(commandTail);
    if (s.commandArg.empty()) {
        console::ConsolePrint(door, "NO CONFIGURATION FILE GIVEN");
        door.screen.newLine();
        throw core::CallEnded{core::CallEnding::NoConfiguration};
    }
    door.screen.setColour(13, 0);
    door.failure.armed = true;

    if (s.commandArg == "LOCAL") {
        InStretch(core::kLocationFirstSteps, [&] {
            SetLocalDefaults(door);
            door.platform.lines.closeInheritedExcept(-1);
        });
    } else {
        try {
            InStretch(core::kLocationCallerSetup, [&] {
                ReadConfigurationFile(door, commandTail);
                ReadDropFile(door);
            });
        } catch (const platform::WaitInterrupted&) {
            // The host or the line ended the call while a file kept the door waiting for its data.
            core::ShutDown(door, core::CallEnding::EndRequested);
        }
    }
    // The console takes its terminal now that the caller's line is known (it is never the
    // caller's), so the sysop sees the whole call and can press a key from its first line.
    door.platform.console.present(door.screen);
    if (s.commandArg == "LOCAL") RefuseLocalCallWithoutTerminal(door);
    std::string offerFailure = OfferConsole(door);
    if (s.commandArg == "LOCAL") TellLocalCallWaits(door, offerFailure);
    InStretch(core::kLocationControlSetup, [&] {
        s.crText = "\r";
        s.lfText = "\n";
        sysop::ArmHotKeys(door);
        s.consoleEraseText = "\x1d \x1d";
        s.callerEraseText = "\b \b";
    });
    s.programName = core::kProgramName;
    s.programVersion = core::kProgramVersion;
}

void StartDoor(core::Door& door, const std::string& commandTail) {
    SetUpCall(door, commandTail);
    console::StartTimeLimit(door);
    ShowTitleScreen(door);
    console::PressEnterToContinue(door);
    directory::RunScreens(door, directory::Screen{directory::MainMenu});
}

core::CallEnding RunDoor(core::Door& door, const std::string& commandTail) {
    try {
        try {
            StartDoor(door, commandTail);
        } catch (const core::RunTimeError& error) {
            if (!door.failure.armed) throw;
            Handle(door, error);
        } catch (const platform::SystemError& error) {
            if (!door.failure.armed) throw;
            Handle(door, core::RunTimeError(error));
        }
    } catch (const core::CallEnded& ended) {
        TellConsoleCallEnded(door, ended.reason);
        return ended.reason;
    }
}

void TellConsoleCallEnded(core::Door& door, core::CallEnding ending) {
    door.platform.console.present(door.screen);
    door.platform.console.tellCallEnded(core::DescribeEnding(ending));
}

}  // namespace startup
