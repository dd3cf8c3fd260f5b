#include "console/call_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/door.h"
#include "core/end_call.h"
#include "console/door_text.h"
#include "console/output.h"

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

std::string TimeText(const platform::LocalTime& time) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.hour, time.minute, time.second);
    return text;
}

std::string DateText(const platform::LocalTime& time) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", time.month, time.day, time.year);
    return text;
}

double SecondsSinceMidnight(core::Door& door) {
    // In UTC: a span measured across a change of the local zone (daylight saving coming or going)
    // neither loses nor gains the hour, and no zone need be read before the call's first bytes.
    auto reading = static_cast<double>(door.platform.clock.secondsOfDayUtc());
    auto& clock = door.clock;
    // The door reads the clock at least once a minute while a call runs, so the time of day going
    // back by more than an hour is midnight.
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
