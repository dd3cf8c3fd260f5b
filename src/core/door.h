#pragma once
// The whole door for one call: its state, the few shared texts, the screen model and the platform
// it runs on. Every routine of the door takes it.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "directory/directory_entry.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "platform/text_screen.h"
#include "core/door_state.h"

namespace core {

constexpr int kColourCount = 7;

// The shared texts and flags of console output.
struct OutputTexts {
    std::string outputText;
    std::string noticeText;
    std::string pendingColourCode;
    bool suppressLineEnd = false;
    int linesSincePause = 0;
    std::string shownMinutesText;
    std::string ansiEscape;
    std::string ansiClearCode;
    std::array<std::string, kColourCount> ansiColourCode{};
};

// The shared texts of line input.
struct InputTexts {
    std::string inputLine;
    std::string typeAhead;
    double inputDeadline = 0;
    std::string inputTimeoutText;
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
};

// The armed hot keys. Keys bound to one handler are one command; the commands are served in the
// order of their first bindings.
struct HotKeyTable {
    std::vector<HotKeyBinding> bindings;
    std::vector<HotKeyCommand> commands;

    void bind(platform::SpecialKey key, HotKeyHandler handler) {
        bindings.push_back({key, handler});
        for (const HotKeyCommand& command : commands)
            if (command.handler == handler) return;
        commands.push_back({handler});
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
    directory::DirectoryEntry currentEntry;
    platform::TextScreen screen;
    std::unique_ptr<platform::CallerLine> callerChannel;
    int exitStatus = 0;
};

// Unwinds the door to its entry point; the call is over and the program exits with the status.
struct CallEnded {
    int exitStatus;
};

}  // namespace core
