#pragma once
// The caller's line: the serial port of the PC, on Linux a terminal device, a pty, a socket or the
// door's own standard input and output.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/system/readiness.h"
#include "platform/line/line_settings.h"

namespace platform {

// What the door does while the line's output waits for a caller who takes nothing: the sysop's
// console is not left without an answer meanwhile.
struct OutputWait {
    // A descriptor whose bytes end a turn of the wait early (the console's keyboard), or -1.
    std::function<int()> descriptor;
    // The door's turn between two turns of the wait. It may print (what the line does not take
    // at once then waits with the rest) and may end the call, which closes the line and throws.
    std::function<void()> turn;
};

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
    // Whether the caller is there: a modem's carrier-detect line, or the far side of a pty, a
    // socket or stdio not having hung up. Asked after every printed piece: a line may answer from
    // what it last learned (a read, a write, a signal, the door's wait) and look again only when
    // that is more than a moment old, well within a second.
    virtual bool carrierDetected() = 0;
    // Sends what is queued and waits until the far side could have read it.
    virtual void drain() = 0;
    // Drains, and closes with DTR kept raised, so that the host keeps the call.
    virtual void close() = 0;
    // The descriptor to wait on for received characters or a hang-up, or -1.
    virtual int waitDescriptor() const { return -1; }
    // What the door's wait has just seen of waitDescriptor(): the line need not look again, nor
    // read when nothing is there.
    virtual void noteWait(Readiness) {}
    // How often, in milliseconds, the carrier must be looked at when nothing else wakes the door
    // (a modem's carrier-detect line gives no event), or -1.
    virtual int carrierPollMs() const { return -1; }
    // Sets what the door does while the line's output waits (see OutputWait).
    virtual void setOutputWait(OutputWait) {}
    // The call is ending at the sysop's word: from now on a line that takes nothing gets a short
    // patience, after which what is left for it is dropped (the caller is not counted as gone).
    virtual void markEnding() {}
};

// Opens the line of a port with its settings, or the line a host handed over.
class LineOpener {
public:
    virtual ~LineOpener() = default;
    virtual std::unique_ptr<CallerLine> open(const PortSettings& settings) = 0;
    // The line of a descriptor the host handed over (a DOOR32.SYS comm handle), the settings
    // recorded with it: a terminal device as a serial line, a socket as a telnet connection.
    // Nothing when the door did not inherit the descriptor open, so that the port's own line is
    // taken instead. A descriptor that can be no caller's line (the door's standard error, a
    // pipe, a file, a listening or datagram socket) throws SystemError.
    virtual std::unique_ptr<CallerLine> openHandedOver(int descriptor, const PortSettings& settings) = 0;
    // Whether the port's line is the door's own standard input and output.
    virtual bool onStandardStreams(const std::string& port) const = 0;
    // Closes every descriptor the door inherited and does not use (a host's listening socket, other
    // callers' lines), all but its standard input, output and error and `keep` (-1: none).
    virtual void closeInheritedExcept(int keep) = 0;
    // Whether a port may be opened on the door's own standard input and output.
    bool mayOpenStdio() const { return onStandardStreams("COM1") || onStandardStreams("COM2"); }
    // For a call that ends before it opened the caller's line: sends `text` as it is where that
    // line is known already, the descriptor the host hands over (`handedOver`, -1 for none) when it
    // can carry a caller, else the door's standard output when the port's line is there (when
    // `port` is not known yet, either port's). A device not opened yet is left alone.
    virtual void tellUnopenedLine(std::string_view, const std::string& /*port*/, int /*handedOver*/) {}
};

}  // namespace platform
