#include "startup/start_door.h"

#include <algorithm>

#include "console/door_text.h"
#include "console/call_clock.h"
#include "console/output.h"
#include "console/prompts.h"
#include "directory/screen.h"
#include "failure/handle_run_time_error.h"
#include "failure/run_time_error.h"
#include "platform/waiter.h"
#include "startup/door.h"
#include "startup/drop_file.h"
#include "startup/end_call.h"
#include "sysop/arm_hot_keys.h"

namespace startup {
namespace {

// Gives a failure of this stretch of start-up its location code, unless it has one.
template <typename Steps>
void InStretch(int location, Steps steps) {
    try {
        steps();
    } catch (failure::RunTimeError& error) {
        if (error.location == failure::kLocationUnknown) error.location = location;
        throw;
    }
}

void SetLocalDefaults(Door& door) {
    auto& s = door.state;
    s.isLocal = true;
    s.hostBbsType = "WILDCAT";
    s.userName = "Sysop";
    s.baudText = "Local";
    s.dropFileLines[5] = "999";
    s.minutesLeftText = "999";
    s.returnToName = "DOS";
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

void StartDoor(Door& door, const std::string& commandTail) {
    auto& s = door.state;
    door.screen.clearAll();
    s.commandArg = console::UpperCase(commandTail);
    if (s.commandArg.empty()) {
        console::ConsolePrint(door, "NO CONFIGURATION FILE GIVEN");
        door.screen.newLine();
        door.exitStatus = 2;
        throw CallEnded{2};
    }
    door.screen.setColour(13, 0);
    door.failure.armed = true;

    if (s.commandArg == "LOCAL") {
        InStretch(failure::kLocationFirstSteps, [&] { SetLocalDefaults(door); });
    } else {
        try {
            InStretch(failure::kLocationCallerSetup, [&] {
                ReadConfigurationFile(door, commandTail);
                ReadDropFile(door);
            });
        } catch (const platform::WaitInterrupted&) {
            // The host or the line ended the call while a file kept the door waiting for its data.
            ShutDown(door);
        }
    }
    // The console takes its terminal now that the caller's line is known (it is never the
    // caller's), so the sysop sees the whole call and can press a key from its first line.
    door.platform.console.present(door.screen);
    InStretch(failure::kLocationControlSetup, [&] {
        s.crText = "\r";
        s.lfText = "\n";
        sysop::ArmHotKeys(door);
        s.consoleEraseText = "\x1d \x1d";
        s.callerEraseText = "\b \b";
    });
    console::StartTimeLimit(door);
    s.programName = "Norvika Door";
    s.programVersion = "3.20";
    ShowTitleScreen(door);
    console::PressEnterToContinue(door);
    directory::RunScreens(door, directory::Screen{directory::MainMenu});
}

int RunDoor(Door& door, const std::string& commandTail) {
    try {
        try {
            StartDoor(door, commandTail);
        } catch (const failure::RunTimeError& error) {
            if (!door.failure.armed) throw;
            int location = error.location == failure::kLocationUnknown ? failure::kLocationDoor : error.location;
            failure::HandleRunTimeError(door, error.number, location);
        }
    } catch (const CallEnded& ended) {
        door.platform.console.present(door.screen);
        return ended.exitStatus;
    }
    return door.exitStatus;
}

}  // namespace startup
