#pragma once
// The port-open text of the caller's line, read as a DOS serial driver reads it:
// COMn:speed,parity,databits,stopbits[,options], for example "COM1:2400,N,8,1,CS,DS,CD".
#include <termios.h>

#include <string>
#include <string_view>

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

// Reads a port-open text. A text a serial driver would not open throws RunTimeError 52 (bad
// port settings): a port other than COM1 or COM2, a speed that is no positive number, an unknown parity,
// data bits outside 5 to 8, stop bits other than 1 or 2, or an unknown option.
PortSettings ReadPortOpenText(std::string_view text);

// The bits per second of a terminal device's speed code, or 0 for a code not in the table.
long BitsPerSecond(speed_t code);

}  // namespace platform
