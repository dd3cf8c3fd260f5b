#pragma once
// The caller's end of the line: a pty whose slave the door opens as its serial device (or takes as
// its standard input and output), and whose master the test reads and writes as the caller.
#include <termios.h>

#include <string>

#include "e2e/wait_until.h"

namespace e2e {

class CallerLine final : public Endpoint {
public:
    CallerLine();
    ~CallerLine() override;
    CallerLine(const CallerLine&) = delete;
    CallerLine& operator=(const CallerLine&) = delete;

    // The device for NORVIKA_COM1 or NORVIKA_COM2.
    const std::string& devicePath() const { return devicePath_; }
    // The slave, kept open by the test so that the line lives until the caller hangs up.
    int deviceDescriptor() const { return slave_; }
    // The modes of the line as the door's side sees them.
    termios modes() const;

    // The caller typing.
    void send(const std::string& bytes);
    // Every byte the caller has received.
    const std::string& received() const { return received_; }
    // The caller's connection stalls: nothing more is read from the line, and the bytes the door
    // sends pile up in it until it takes no more.
    void stopReading() { reading_ = false; }
    // How many bytes the line holds that the caller has not read.
    int unread() const;
    // The caller hangs up: the door's side sees a hang-up, end of file or an I/O error.
    void hangUp();
    bool hungUp() const { return master_ < 0; }

    int descriptor() const override { return reading_ ? master_ : -1; }
    void drain() override;

private:
    int master_ = -1;
    int slave_ = -1;
    std::string devicePath_;
    std::string received_;
    bool reading_ = true;
};

}  // namespace e2e
