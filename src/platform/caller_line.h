#pragma once
// The caller's line: the serial port of the PC, on Linux a terminal device, a pty, a socket or the
// door's own standard input and output.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/line_settings.h"

namespace platform {

class CallerLine {
public:
    virtual ~CallerLine() = default;
    // Queues bytes for the caller; they go out at the next flush, in order.
    virtual void write(std::string_view bytes) = 0;
    virtual void flush() = 0;
    // How many received characters wait, without waiting.
    virtual int waiting() = 0;
    // One received character; only called when waiting() said one is there.
    virtual std::uint8_t readOne() = 0;
    // The UART registers, mapped onto the line: modem status (bit 7 = carrier) and modem control
    // (bit 0 = DTR), at base + 6 and base + 4 of either port.
    virtual std::uint8_t readRegister(std::uint16_t address) = 0;
    virtual void writeRegister(std::uint16_t address, std::uint8_t value) = 0;
    // Sends what is queued and waits until the far side could have read it.
    virtual void drain() = 0;
    virtual void close() = 0;
    // The descriptor to wait on for received characters or a hang-up, or -1.
    virtual int waitDescriptor() const { return -1; }
    // How often, in milliseconds, the carrier must be looked at when nothing else wakes the door
    // (a modem's carrier-detect line gives no event), or -1.
    virtual int carrierPollMs() const { return -1; }
};

// Opens the line of a port with its settings.
class LineOpener {
public:
    virtual ~LineOpener() = default;
    virtual std::unique_ptr<CallerLine> open(const PortSettings& settings) = 0;
};

}  // namespace platform
