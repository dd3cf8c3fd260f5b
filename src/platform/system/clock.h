#pragma once
// The system clock: the time of day and the date, in local time, as the PC's clock gives them, and
// the seconds of the day in UTC that spans of time are measured in.
namespace platform {

// A reading of the wall clock in local time.
struct LocalTime {
    int year = 1980;
    int month = 1;   // 1 to 12
    int day = 1;     // 1 to 31
    int hour = 0;    // 0 to 23
    int minute = 0;
    int second = 0;  // 0 to 60 (a leap second)
    int utcOffsetMinutes = 0;  // how far the local time is ahead of UTC (behind when negative)
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime now() = 0;
    // Seconds since midnight UTC (0 to 86399), for spans of time such as the time limit: read
    // without the local time zone, so that its changes never move them.
    virtual long secondsOfDayUtc() = 0;
};

// The system clock in local time through the C library, so that libfaketime may move it.
class SystemClock final : public Clock {
public:
    LocalTime now() override;
    long secondsOfDayUtc() override;
};

}  // namespace platform
