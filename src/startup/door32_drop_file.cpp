#include "startup/door32_drop_file.h"

#include <climits>
#include <string>

#include "core/door.h"
#include "core/run_time_error.h"
#include "console/console_colour.h"
#include "console/door_text.h"
#include "startup/drop_file.h"
#include "startup/port_open_text.h"

namespace startup {
namespace {

enum class CommType { Local, Serial, Telnet };

// Line 1: 0 local, 1 serial, 2 telnet. Any other value is no call the door can take: the same
// failure as a Wildcat rate code it does not know.
CommType ReadCommType(const std::string& line) {
    std::string value(console::WithoutBlanks(line));
    if (value == "0") return CommType::Local;
    if (value == "1") return CommType::Serial;
    if (value == "2") return CommType::Telnet;
    throw core::RunTimeError(core::kRateCodeOutOfRange, "DOOR32.SYS comm type is not 0, 1 or 2");
}

// Line 2: a descriptor number, or -1 for none. A number beyond any descriptor names none either.
// Text that is no whole number names no port at all.
int ReadCommHandle(const std::string& line) {
    std::string value(console::WithoutBlanks(line));
    std::size_t digits = value.starts_with('-') ? 1 : 0;
    if (digits == value.size() || value.find_first_not_of("0123456789", digits) != std::string::npos)
        throw core::RunTimeError(core::kBadPortSettings, "DOOR32.SYS comm handle is not a number");
    if (digits == 1) return -1;
    if (value.size() - digits > 9) return -1;
    long number = std::stol(value);
    return number > INT_MAX ? -1 : static_cast<int>(number);
}

}  // namespace

bool IsDoor32Host(const core::Door& door) { return console::UpperCase(door.state.hostBbsType) == "DOOR32"; }

// DOOR32.SYS has eleven lines, every one of them needed: a file that ends early is cut off, and
// would otherwise make a telnet caller a local call.
void ReadDoor32DropFile(core::Door& door, std::size_t lineCount) {
    auto& s = door.state;
    const auto& lines = s.dropFileLines;
    if (lineCount < static_cast<std::size_t>(kDoor32Lines))
        throw core::RunTimeError(core::kInputPastEndOfFile, "DOOR32.SYS is short: " + s.dropFilePath);
    CommType commType = ReadCommType(lines[kDoor32CommType]);
    int handle = ReadCommHandle(lines[kDoor32CommHandle]);
    if (commType != CommType::Local) s.handedOverLine = handle;
    // The line of a remote call stays open; nothing else the host left open does.
    door.platform.lines.closeInheritedExcept(commType == CommType::Local ? -1 : handle);

    s.userName = lines[kDoor32RealName].empty() ? lines[kDoor32Alias] : lines[kDoor32RealName];
    s.minutesLeftText = lines[kDoor32MinutesLeft];
    s.node = NodeNumber(lines[kDoor32Node]);

    // A host that runs its doors on standard input and output writes comm type 0 for them
    // (Synchronet's Standard I/O): where COM1 is stdio, that is the caller's line, not a local call.
    s.comPortName = "COM1";
    if (commType == CommType::Local && !door.platform.lines.onStandardStreams(s.comPortName)) {
        s.comPortName.clear();
        s.isLocal = true;
        s.baudText = "Local";
        return;
    }
    s.modemControlPort = 0x3FC;
    s.modemStatusPort = 0x3FE;
    const std::string& rate = lines[kDoor32Rate];
    if (s.lockedSpeed.empty() || console::UpperCase(s.lockedSpeed) == "NONE") s.lockedSpeed = rate;
    // Emulation 0 is plain ASCII; ANSI, Avatar, RIP and Max Graphics all take ANSI codes.
    if (console::NumericValue(lines[kDoor32Emulation]) != 0) console::SetAnsiCodes(door);
    else console::ClearAnsiCodes(door);
    s.sendLineFeeds = true;
    s.portSettingsText = ",N,8,1,CS,DS,CD";
    s.baudText = rate;

    PortSettings settings = ReadPortOpenText(s.comPortName + ":" + s.lockedSpeed + s.portSettingsText);
    if (commType != CommType::Local && handle >= 0)
        door.callerChannel = door.platform.lines.openHandedOver(handle, settings);
    // No handle, or one the door did not inherit (ENiGMA writes -1 and runs its doors on stdio):
    // the port's own line, as NORVIKA_COM1 names it.
    if (!door.callerChannel) door.callerChannel = door.platform.lines.open(settings);
}

}  // namespace startup
