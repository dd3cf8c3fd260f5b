#include <ctime>

#include "platform/system/clock.h"

namespace platform {

// The door reads the time of day at every turn, a caller's keystroke or a character of a paste;
// the reading changes once a second, and is made once a second.
LocalTime SystemClock::now() {
    static std::time_t second = -1;
    static LocalTime reading;
    std::time_t seconds = std::time(nullptr);
    if (seconds == second) return reading;
    std::tm local{};
    ::localtime_r(&seconds, &local);
    reading = LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                        static_cast<int>(local.tm_gmtoff / 60)};
    second = seconds;
    return reading;
}

long SystemClock::secondsOfDayUtc() {
    constexpr std::time_t kSecondsPerDay = 86400;
    return static_cast<long>(std::time(nullptr) % kSecondsPerDay);
}

}  // namespace platform
