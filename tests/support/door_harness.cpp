/*
 * Builds a door over a scripted console, clock, line, shell, waiter and log, then runs it from a
 * command tail or one routine at a time. The script methods only queue closures on the waiter;
 * each runs at a later wait of the door, so keys, caller bytes, clock changes and hang-ups arrive
 * in the order written. A wait with no step left throws ScriptExhausted, which becomes the
 * StillWaiting result.
 */
#include "console/call_clock.h"
#include "startup/start_door.h"
#include "support/door_harness.h"

namespace testing_support {
namespace fs = std::filesystem;

// Members are built in declaration order: the temporary directory becomes current first, then come
// the scripted parts, then machine over them and door over machine. Destruction runs in reverse,
// so the directory goes last.
DoorHarness::DoorHarness() : machine{console, clock, lines, shell, waiter, log}, door(machine) {}

DoorHarness& DoorHarness::keys(const std::string& text) {
    // The whole text is one step, so all its characters arrive at the same wait. It is captured by
    // copy because the step runs after this call has returned.
    return then([this, text] {
        for (char c : text) console.keys.push_back(std::string(1, c));
    });
}

DoorHarness& DoorHarness::key(const std::string& bytes) {
    return then([this, bytes] { console.keys.push_back(bytes); });
}

DoorHarness& DoorHarness::callerSends(const std::string& bytes) {
    return then([this, bytes] {
        for (char c : bytes) lines.record->received.push_back(static_cast<std::uint8_t>(c));
    });
}

DoorHarness& DoorHarness::advance(long seconds) {
    return then([this, seconds] { clock.advance(seconds); });
}

DoorHarness& DoorHarness::press(platform::SpecialKey key) {
    return then([this, key] { console.press(key); });
}

DoorHarness& DoorHarness::hangUp() {
    // Drops carrier in the shared record only; waiter.hangUp is a separate flag and stays as it
    // was.
    return then([this] { lines.record->carrier = false; });
}

DoorHarness& DoorHarness::then(Step step) {
    waiter.steps.push_back(std::move(step));
    return *this;
}

CallResult DoorHarness::run(const std::string& commandTail) {
    // RunDoor returns the ending as a value, so unlike call() this catches only the script running
    // out.
    try {
        return CallResult::Ended(startup::RunDoor(door, commandTail));
    } catch (const ScriptExhausted&) {
        return CallResult::StillWaiting();
    }
}

void PrintTo(const CallResult& result, std::ostream* out) {
    // Indexed by the numeric value of core::CallEnding, so the order here must follow that enum.
    static const char* const kEndings[] = {"Quit",         "SentBack",     "CarrierLost",  "Inactive",
                                           "TimeUp",       "EndRequested", "RunTimeError", "NoConfiguration",
                                           "NoTerminal"};
    switch (result.how) {
    case CallResult::How::Returned: *out << "returned"; break;
    case CallResult::How::StillWaiting: *out << "still waiting"; break;
    case CallResult::How::Ended: *out << "ended: " << kEndings[static_cast<int>(result.ending)]; break;
    }
}

// The call is set up by start-up itself, as for a real call, up to its time limit.
void DoorHarness::startLocal(const std::string& minutes) {
    startup::SetUpCall(door, "LOCAL");
    // Replaces what SetUpCall left, and must come before StartTimeLimit.
    door.state.minutesLeftText = minutes;
    door.state.dropFileLines[5] = minutes;
    console::StartTimeLimit(door);
}

void DoorHarness::startRemote(bool graphics, const std::string& minutes) {
    // The argument is evaluated first, so both files are on disk before SetUpCall starts.
    startup::SetUpCall(door, remoteCall(graphics ? "GR" : "NG", minutes));
    console::StartTimeLimit(door);
}

std::string DoorHarness::rowTrimmed(int r) const {
    std::string text = row(r);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so everything is
    // erased. For "AB  " it gives 1, and erasing from 2 keeps "AB".
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string DoorHarness::screenText() const {
    std::string text;
    for (int r = 1; r <= platform::kScreenRows; ++r) text += rowTrimmed(r) + "\n";
    return text;
}

std::string DoorHarness::writeConfiguration(const Configuration& c) {
    directory.write("door.cfg", c.returnTo + "\r\nignored\r\nignored\r\n" + c.dropFile + "\r\n" + c.hostType + "\r\n" +
                                    c.plainBulletin + "\r\n" + c.ansiBulletin + "\r\n" + c.lockedSpeed + "\r\n");
    return "door.cfg";
}

std::string DoorHarness::remoteCall(const std::string& graphics, const std::string& minutes,
                                    const std::string& lockedSpeed) {
    // The other fields keep their defaults, so the configuration names the DOOR.SYS written below.
    writeConfiguration({.lockedSpeed = lockedSpeed});
    std::string doorSys;
    for (int line = 1; line <= 52; ++line) {
        std::string value = "0";
        if (line == 1) value = "COM1:";
        if (line == 2) value = "2400";
        if (line == 3) value = "8";
        if (line == 10) value = "Test Caller";
        if (line == 14) value = "SECRET";
        if (line == 19) value = minutes;
        if (line == 20) value = graphics;
        doorSys += value + "\r\n";
    }
    directory.write("DOOR.SYS", doorSys);
    return "door.cfg";
}

}  // namespace testing_support
