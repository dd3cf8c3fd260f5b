#include <ctime>

#include "platform/clock.h"

namespace platform {
namespace {

std::string Format(const char* format) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

}  // namespace

std::string SystemClock::timeText() { return Format("%H:%M:%S"); }
std::string SystemClock::dateText() { return Format("%m-%d-%Y"); }

}  // namespace platform
