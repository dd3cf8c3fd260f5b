#include "startup/port_open_text.h"

#include <array>
#include <utility>
#include <vector>

#include "core/run_time_error.h"
#include "console/door_text.h"

namespace startup {

using platform::Parity;
namespace {

using console::UpperCase;

// The driver's options. Those with a number take an optional decimal after the name: the
// time-outs in milliseconds (0 = never wait on that signal) and the buffer sizes.
struct Option {
    std::string_view name;
    bool takesNumber;
};
constexpr std::array<Option, 11> kOptions{{
    {"CS", true}, {"DS", true}, {"CD", true}, {"OP", true}, {"RB", true}, {"TB", true},
    {"RS", false}, {"LF", false}, {"PE", false}, {"BIN", false}, {"ASC", false},
}};

constexpr long kLargestOptionNumber = 65535;

[[noreturn]] void Refuse(std::string_view text, const char* why) {
    throw core::RunTimeError(core::kBadPortSettings,
                                "bad port settings (" + std::string(why) + "): " + std::string(text));
}

std::vector<std::string_view> Fields(std::string_view text) {
    std::vector<std::string_view> fields;
    for (;;) {
        std::size_t comma = text.find(',');
        fields.push_back(console::WithoutBlanks(text.substr(0, comma)));
        if (comma == std::string_view::npos) return fields;
        text.remove_prefix(comma + 1);
    }
}

// A decimal of digits only, or -1 when the field is not one (or too long to be any setting).
long Decimal(std::string_view field) {
    if (field.empty() || field.size() > 9) return -1;
    long value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool ReadParity(std::string_view field, Parity& parity) {
    std::string p = UpperCase(field);
    if (p == "N") parity = Parity::None;
    else if (p == "E") parity = Parity::Even;
    else if (p == "O") parity = Parity::Odd;
    else if (p == "M") parity = Parity::Mark;
    else if (p == "S") parity = Parity::Space;
    else return false;
    return true;
}

bool KnownOption(std::string_view field) {
    std::string upper = UpperCase(field);
    for (const Option& option : kOptions) {
        if (upper.compare(0, option.name.size(), option.name) != 0) continue;
        std::string_view rest = std::string_view(upper).substr(option.name.size());
        if (rest.empty()) return true;
        if (option.takesNumber) {
            long n = Decimal(rest);
            return n >= 0 && n <= kLargestOptionNumber;
        }
    }
    return false;
}

}  // namespace

PortSettings ReadPortOpenText(std::string_view text) {
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) Refuse(text, "no colon");
    if (text.find(':', colon + 1) != std::string_view::npos) Refuse(text, "more than one colon");

    PortSettings settings;
    settings.port = UpperCase(text.substr(0, colon));
    if (settings.port != "COM1" && settings.port != "COM2") Refuse(text, "no such port");

    std::vector<std::string_view> fields = Fields(text.substr(colon + 1));
    if (fields.size() < 4) Refuse(text, "speed, parity, data bits and stop bits are needed");

    // Any rate a modem reports is a speed (14400, 28800 and 33600 among them): a pty, a socket or
    // stdio only records it, and a serial device refuses what it cannot take when it is opened.
    settings.speed = Decimal(fields[0]);
    if (settings.speed <= 0) Refuse(text, "speed");
    settings.speedCode = platform::SpeedCodeFor(settings.speed);
    if (!ReadParity(fields[1], settings.parity)) Refuse(text, "parity");
    settings.dataBits = static_cast<int>(Decimal(fields[2]));
    if (settings.dataBits < 5 || settings.dataBits > 8) Refuse(text, "data bits");
    settings.stopBits = static_cast<int>(Decimal(fields[3]));
    if (settings.stopBits != 1 && settings.stopBits != 2) Refuse(text, "stop bits");

    for (std::size_t i = 4; i < fields.size(); ++i) {
        if (!KnownOption(fields[i])) Refuse(text, "unknown option");
        std::string upper = UpperCase(fields[i]);
        if (upper == "PE") settings.checkParity = true;
        if (upper == "LF") settings.lineFeedAfterReturn = true;
        if (upper == "RS") settings.suppressRts = true;
    }
    return settings;
}

}  // namespace startup
