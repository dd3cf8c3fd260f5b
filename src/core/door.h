#pragma once
// The whole door for one call: its state, the few shared texts, the screen model and the platform
// it runs on. Every routine of the door takes it.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/console.h"
#include "platform/terminal/text_screen.h"
#include "platform/platform.h"
#include "core/call_ending.h"
#include "core/door_state.h"

namespace core {

constexpr int kColourCount = 7;

// Console output as it stands between two routines: the piece under way and its colour, the lines
// since the last page pause, the minutes figure drawn, and the caller's ANSI codes.
struct OutputTexts {
    // The piece the next output routine prints. A hot key that interrupts a routine finds here what
    // it was about to print: chat prints it after the chat, the shell and F10 drop it.
    std::string outputText;
    std::string pendingColourCode;
    // The next line end ends only the piece (EndPiece), not the line.
    bool suppressLineEnd = false;
    int linesSincePause = 0;
    std::string shownMinutesText;
    std::string ansiEscape;
    std::string ansiClearCode;
    std::array<std::string, kColourCount> ansiColourCode{};
};

// How far line input has come through a cursor or function key of the caller's terminal, a
// control sequence that may arrive over several reads: ESC, then "[" (and "[" again for a Linux
// console's F1 to F5) and its parameters, or "O".
enum class KeySequence { None, Escape, Opened, Parameters, LinuxFunctionKey, SingleShift };

// The shared texts of line input.
struct InputTexts {
    std::string inputLine;
    std::string typeAhead;
    double inputDeadline = 0;
    std::string inputTimeoutText;
    KeySequence callerSequence = KeySequence::None;
};

// The call clock: the warning flag and what it takes to count on across midnight.
struct CallClock {
    bool timeWarningArmed = false;
    bool timeLimitStarted = false;
    double daysGoneBy = 0;   // midnights passed since the call started
    double lastReading = -1; // the last time of day read, to notice the clock going round
};

using HotKeyHandler = void (*)(struct Door&);

// A key that starts a handler.
struct HotKeyBinding {
    platform::SpecialKey key;
    HotKeyHandler handler;
};

// A handler's own state, whichever of its keys was pressed: pressed and not yet served, or
// running now (a handler that runs is not started again by any of its keys).
struct HotKeyCommand {
    HotKeyHandler handler = nullptr;
    bool pending = false;
    bool held = false;
    // The handler ends the call (F10): a wait that cannot let the sysop's other keys run (a lock
    // wait, which a chat or a shell would outlast) still serves it.
    bool endsCall = false;
};

// The armed hot keys. Keys bound to one handler are one command; the commands are served in the
// order of their first bindings.
struct HotKeyTable {
    std::vector<HotKeyBinding> bindings;
    std::vector<HotKeyCommand> commands;

    void bind(platform::SpecialKey key, HotKeyHandler handler, bool endsCall = false) {
        bindings.push_back({key, handler});
        for (const HotKeyCommand& command : commands)
            if (command.handler == handler) return;
        commands.push_back({handler, false, false, endsCall});
    }
    // The command a key starts, or none when the key is not armed.
    HotKeyCommand* commandFor(platform::SpecialKey key) {
        for (const HotKeyBinding& binding : bindings) {
            if (binding.key != key) continue;
            for (HotKeyCommand& command : commands)
                if (command.handler == binding.handler) return &command;
        }
        return nullptr;
    }
    std::vector<platform::SpecialKey> keys() const {
        std::vector<platform::SpecialKey> all;
        for (const HotKeyBinding& binding : bindings) all.push_back(binding.key);
        return all;
    }
};

// How the run-time error handler is doing.
struct FailureState {
    bool armed = false;
    bool handling = false;     // inside the handler: a failing step is skipped
    bool logWritten = false;
    // The system log's line of the failure, for standard error once the console is put away;
    // empty when standard error is (or may be) the caller's line.
    std::string reasonForStandardError;
};

struct Door {
    explicit Door(platform::Platform& p) : platform(p) {}

    platform::Platform& platform;
    DoorState state;
    OutputTexts output;
    InputTexts input;
    CallClock clock;
    HotKeyTable hotKeys;
    FailureState failure;
    platform::TextScreen screen;
    std::unique_ptr<platform::CallerLine> callerChannel;
    // Where a call that has ended goes on from, when the door's program set it: it never returns,
    // and the call's end then unwinds nothing. Unset (in-process runs), the end unwinds to RunDoor.
    void (*leaveAfterEnd)(Door&, CallEnding) = nullptr;
};

// Whether nobody is on the line: a call at the console (LOCAL, or a drop file that says so).
inline bool IsLocalCall(const Door& door) { return door.state.isLocal; }

}  // namespace core
