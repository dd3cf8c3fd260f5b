#pragma once
// The system clock in local time, as text.
#include <string>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::string timeText() = 0;  // "HH:MM:SS", 24-hour clock
    virtual std::string dateText() = 0;  // "MM-DD-YYYY"
};

class SystemClock final : public Clock {
public:
    std::string timeText() override;
    std::string dateText() override;
};

}  // namespace platform
