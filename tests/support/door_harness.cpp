#include "support/door_harness.h"

#include "startup/port_open_text.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "console/call_clock.h"
#include "console/console_colour.h"
#include "startup/start_door.h"
#include "sysop/arm_hot_keys.h"

namespace testing_support {
namespace fs = std::filesystem;

DoorHarness::DoorHarness() : machine{console, clock, lines, shell, waiter, log}, door(machine) {}

DoorHarness& DoorHarness::keys(const std::string& text) {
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
    return then([this] { lines.record->carrier = false; });
}

DoorHarness& DoorHarness::then(Step step) {
    waiter.steps.push_back(std::move(step));
    return *this;
}

std::optional<int> DoorHarness::run(const std::string& commandTail) {
    try {
        return startup::RunDoor(door, commandTail);
    } catch (const ScriptExhausted&) {
        return std::nullopt;
    }
}

namespace {

void SetControlTexts(core::DoorState& s) {
    s.crText = "\r";
    s.lfText = "\n";
    s.consoleEraseText = "\x1d \x1d";
    s.callerEraseText = "\b \b";
    s.programName = "Norvika Door";
    s.programVersion = "3.20";
}

}  // namespace

void DoorHarness::startLocal(const std::string& minutes) {
    auto& s = door.state;
    s.commandArg = "LOCAL";
    s.isLocal = true;
    s.hostBbsType = "WILDCAT";
    s.userName = "Sysop";
    s.baudText = "Local";
    s.minutesLeftText = minutes;
    s.dropFileLines[5] = minutes;
    s.returnToName = "DOS";
    SetControlTexts(s);
    door.failure.armed = true;
    sysop::ArmHotKeys(door);
    console::StartTimeLimit(door);
}

void DoorHarness::startRemote(bool graphics, const std::string& minutes) {
    auto& s = door.state;
    s.commandArg = "DOOR.CFG";
    s.isLocal = false;
    s.hostBbsType = "GAP";
    s.userName = "Test Caller";
    s.baudText = "2400";
    s.minutesLeftText = minutes;
    s.returnToName = "Home Board";
    s.comPortName = "COM1";
    s.lockedSpeed = "2400";
    s.modemControlPort = 0x3FC;
    s.modemStatusPort = 0x3FE;
    s.sendLineFeeds = true;
    if (graphics) console::SetAnsiCodes(door);
    SetControlTexts(s);
    door.failure.armed = true;
    door.callerChannel = lines.open(startup::ReadPortOpenText("COM1:2400,N,8,1,CS,DS,CD"));
    sysop::ArmHotKeys(door);
    console::StartTimeLimit(door);
}

std::string DoorHarness::rowTrimmed(int r) const {
    std::string text = row(r);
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
