#include "console/call_clock.h"

#include <algorithm>
#include <cmath>

#include "console/door_text.h"
#include "console/output.h"
#include "core/door.h"
#include "core/end_call.h"

namespace console {
namespace {

constexpr double kSecondsPerDay = 86400;
constexpr int kWarningSeconds = 180;
constexpr double kOneHour = 3600;
constexpr double kFewestMinutesShown = -9999;
constexpr double kMostMinutesShown = 99999;

// Time checks wait until the limit is set, and stand aside while the error handler has not
// written its log line yet.
bool TimeChecksActive(const core::Door& door) {
    return door.clock.timeLimitStarted && !(door.failure.handling && !door.failure.logWritten);
}

}  // namespace

double SecondsSinceMidnight(core::Door& door) {
    std::string t = door.platform.clock.timeText();
    auto digits = [&](std::size_t at) { return t.size() >= at + 2 ? NumericValue(t.substr(at, 2)) : 0.0; };
    double reading = digits(0) * 3600 + digits(3) * 60 + digits(6);
    auto& clock = door.clock;
    // The door reads the clock at least once a minute while a call runs, so the time of day going
    // back by more than an hour is midnight; the hour that daylight saving gives back is not.
    if (clock.lastReading >= 0 && reading < clock.lastReading - kOneHour) clock.daysGoneBy += 1;
    clock.lastReading = reading;
    return reading + clock.daysGoneBy * kSecondsPerDay;
}

int MinutesLeft(core::Door& door) {
    double minutes = std::floor((door.state.callEndsAt - SecondsSinceMidnight(door)) / 60);
    return static_cast<int>(std::clamp(minutes, kFewestMinutesShown, kMostMinutesShown));
}

std::string MinutesFigureAsShown(const std::string& figure) {
    if (figure.size() > 4 && figure[0] == ' ') return figure.substr(1, 5);
    return figure.substr(0, 5);
}

void StartTimeLimit(core::Door& door) {
    double now = SecondsSinceMidnight(door);
    door.state.callEndsAt = static_cast<float>(now + NumericValue(door.state.minutesLeftText) * 60 - 60);
    door.clock.timeWarningArmed = true;
    door.clock.timeLimitStarted = true;
}

void EnforceTimeLimit(core::Door& door) {
    if (!TimeChecksActive(door)) return;
    if (SecondsSinceMidnight(door) > door.state.callEndsAt) {
        ShowNotice(door, "TIME LIMIT EXCEEDED!");
        core::ShutDown(door, core::CallEnding::TimeUp);
    }
}

void WarnTimeLeft(core::Door& door) {
    if (!TimeChecksActive(door)) return;
    double threshold = door.state.callEndsAt - kWarningSeconds;
    if (SecondsSinceMidnight(door) > threshold && door.clock.timeWarningArmed) {
        SendToCaller(door, "\x07\r");
        ShowNotice(door, "** YOU HAVE" + NumberText(MinutesLeft(door)) + " MINUTES REMAINING!! **");
        door.clock.timeWarningArmed = false;
    }
}

}  // namespace console
