#include <ctime>

#include "platform/clock.h"

namespace platform {
namespace {

std::string Format(std::time_t now, const char* format) {
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

// The door reads the time of day at every turn, a caller's keystroke or a character of a paste;
// the text changes once a second, and is made once a second.
struct SecondsText {
    std::time_t second = -1;
    std::string text;

    const std::string& at(std::time_t now, const char* format) {
        if (now != second) {
            text = Format(now, format);
            second = now;
        }
        return text;
    }
};

}  // namespace

std::string SystemClock::timeText() {
    static SecondsText time;
    return time.at(std::time(nullptr), "%H:%M:%S");
}

std::string SystemClock::dateText() { return Format(std::time(nullptr), "%m-%d-%Y"); }

}  // namespace platform
