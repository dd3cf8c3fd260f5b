#pragma once
// How the caller's line is to be opened: which port, at what speed and with which framing.
#include <termios.h>

#include <string>

namespace platform {

enum class Parity { None, Even, Odd, Mark, Space };

struct PortSettings {
    std::string port;        // "COM1" or "COM2"
    long speed = 0;          // bits per second, as the text gives it
    speed_t speedCode = B0;  // the same speed as a terminal device takes it; B0 when none does
    Parity parity = Parity::None;
    int dataBits = 8;
    int stopBits = 1;
    bool checkParity = false;          // PE: characters received with a parity error are dropped
    bool lineFeedAfterReturn = false;  // LF: a line feed is sent after every carriage return
    bool suppressRts = false;          // RS: request-to-send is dropped
};

// The speed code a terminal device takes for a speed in bits per second, or B0 when none does.
speed_t SpeedCodeFor(long bitsPerSecond);
// The bits per second of a terminal device's speed code, or 0 for a code not in the table.
long BitsPerSecond(speed_t code);

}  // namespace platform
