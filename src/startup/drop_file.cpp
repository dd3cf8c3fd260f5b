/*
 * Reads the host's drop file into the door's state and, for a caller on a line, opens that line. A
 * layout table tells ReadDropFile which line holds which field, so DOOR.SYS and Wildcat share one
 * path; DOOR32.SYS branches off to its own reader once the lines are stored. The port name, speed
 * and settings must be in the state before OpenCallerLine, which builds its text from them.
 */
#include "startup/drop_file.h"

#include "platform/system/text_file.h"
#include "core/door.h"
#include "core/run_time_error.h"
#include "console/call_clock.h"
#include "console/console_colour.h"
#include "console/door_text.h"
#include "startup/door32_drop_file.h"
#include "startup/port_open_text.h"

namespace startup {
namespace {

// Which lines of the drop file hold what, in each layout.
struct DropFileLayout {
    // Line numbers here count from 1, as do the slots of dropFileLines.
    int node;  // 0: the layout has none
    int userName;
    int minutesLeft;
    int rate;
    int graphics;
    int dataBits;
    int port;
    const char* colourOn;
    const char* colourOff;
};

constexpr DropFileLayout kDoorSys{4, 10, 19, 2, 20, 3, 1, "GR", "NG"};
constexpr DropFileLayout kWildcat{0, 1, 5, 2, 6, 27, 29, "COLOR", "MONO"};

bool IsLocalCall(const core::DoorState& s, bool wildcat) {
    return wildcat ? s.dropFileLines[28] == "LOCAL" : s.dropFileLines[1] == "COM0:";
}

// DOOR.SYS gives the rate itself, Wildcat a code that indexes the table: 1 becomes "300", 3
// becomes "9600".
std::string CallerRateText(const core::DoorState& s, bool wildcat) {
    if (!wildcat) return s.dropFileLines[2];
    // Only the four whole codes name a rate: "3.5" or 38400 is no code.
    static const char* const kRates[] = {"2400", "300", "1200", "9600"};
    double code = console::NumericValue(s.dropFileLines[2]);
    for (int known = 0; known < 4; ++known)
        if (code == known) return kRates[known];
    throw core::RunTimeError(core::kRateCodeOutOfRange, "rate code out of range");
}

}  // namespace

// Adds only the colon, since portSettingsText begins with its own comma.
std::string PortOpenText(const core::Door& door) {
    return door.state.comPortName + ":" + door.state.lockedSpeed + door.state.portSettingsText;
}

int NodeNumber(const std::string& text) {
    double number = console::NumericValue(text);
    // The range is tested before the cast, because converting a double that int cannot hold is
    // undefined. A fraction is dropped, so 3.7 gives 3, while 65536 gives 0.
    return number >= 0 && number <= 65535 ? static_cast<int>(number) : 0;
}

void ReadDropFile(core::Door& door) {
    auto& s = door.state;
    bool wildcat = console::UpperCase(s.hostBbsType) == "WILDCAT";
    const DropFileLayout& layout = wildcat ? kWildcat : kDoorSys;

    std::vector<std::string> lines = platform::ReadTextLines(s.dropFilePath, core::kDropFileLineCount);
    // Shifted by one so that a slot's index is the line's number in the file; a short file leaves
    // the later slots as they were.
    for (std::size_t i = 0; i < lines.size(); ++i) s.dropFileLines[i + 1] = std::move(lines[i]);
    if (IsDoor32Host(door)) {
        // Has to come before the descriptors are closed below, since this layout may name one of
        // them as the caller's line.
        ReadDoor32DropFile(door, lines.size());
        return;
    }
    // These layouts name a port, never a descriptor: nothing the host left open is the door's.
    door.platform.lines.closeInheritedExcept(-1);

    s.node = NodeNumber(layout.node == 0 ? "" : s.dropFileLines[layout.node]);
    s.userName = s.dropFileLines[layout.userName];
    s.minutesLeftText = s.dropFileLines[layout.minutesLeft];
    if (IsLocalCall(s, wildcat)) {
        s.isLocal = true;
        s.baudText = "Local";
        return;
    }

    const std::string& portLine = s.dropFileLines[layout.port];
    // DOOR.SYS writes "COM1:"; the first four characters drop the colon that PortOpenText puts
    // back.
    s.comPortName = wildcat ? portLine : portLine.substr(0, 4);
    bool com1 = s.comPortName == "COM1";
    s.modemControlPort = com1 ? 0x3FC : 0x2FC;
    s.modemStatusPort = com1 ? 0x3FE : 0x2FE;

    std::string rate = CallerRateText(s, wildcat);
    // A locked speed already set wins for the port only: locked at 19200 with a caller at 2400,
    // the port opens at 19200 and baudText still says 2400.
    if (s.lockedSpeed.empty() || console::UpperCase(s.lockedSpeed) == "NONE") s.lockedSpeed = rate;

    const std::string& graphics = s.dropFileLines[layout.graphics];
    // A word that is neither of the layout's two leaves the colour setting alone.
    if (graphics == layout.colourOn) console::SetAnsiCodes(door);
    else if (graphics == layout.colourOff) console::ClearAnsiCodes(door);

    s.sendLineFeeds = true;
    const std::string& dataBits = s.dropFileLines[layout.dataBits];
    bool sevenBits = !dataBits.empty() && dataBits[0] == '7';
    s.portSettingsText = sevenBits ? ",E,7,1,CS,DS,CD" : ",N,8,1,CS,DS,CD";
    s.baudText = rate;
    OpenCallerLine(door);
}


void OpenCallerLine(core::Door& door) { door.callerChannel = door.platform.lines.open(ReadPortOpenText(PortOpenText(door))); }

}  // namespace startup
