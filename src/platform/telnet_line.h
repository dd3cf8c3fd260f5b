#pragma once
// The caller's line over a telnet connection: a socket that a host hands over carries the telnet
// protocol, which the door speaks here and nowhere else. The line it wraps carries the bytes.
#include <memory>
#include <string>

#include "platform/caller_line.h"
#include "platform/telnet_protocol.h"

namespace platform {

class TelnetLine final : public CallerLine {
public:
    explicit TelnetLine(std::unique_ptr<CallerLine> line) : line_(std::move(line)) {}

    // Every 255 goes out doubled.
    void write(std::string_view bytes) override;
    void flush() override { line_->flush(); }
    // Only the caller's own characters count and are read: negotiation never reaches the door, and
    // the door's answers go out with its next output.
    int waiting() override;
    std::uint8_t readOne() override;
    bool carrierDetected() override { return line_->carrierDetected(); }
    void drain() override { line_->drain(); }
    void close() override { line_->close(); }
    int waitDescriptor() const override { return line_->waitDescriptor(); }
    int carrierPollMs() const override { return line_->carrierPollMs(); }
    void setOutputWait(OutputWait wait) override { line_->setOutputWait(std::move(wait)); }
    void markEnding() override { line_->markEnding(); }

private:
    void take();

    std::unique_ptr<CallerLine> line_;
    TelnetProtocol protocol_;
    std::string received_;  // the caller's characters not read yet, from receivedHead_
    std::size_t receivedHead_ = 0;
    std::string escaped_;
};

}  // namespace platform
