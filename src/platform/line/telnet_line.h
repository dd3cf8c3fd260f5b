#pragma once
// The caller's line over a telnet connection: a socket that a host hands over carries the telnet
// protocol, which the door speaks here and nowhere else. The line it wraps carries the bytes.
#include <memory>
#include <string>

#include "platform/line/line_layer.h"
#include "platform/line/telnet_protocol.h"

namespace platform {

class TelnetLine final : public LineLayer {
public:
    using LineLayer::LineLayer;

    // Every 255 goes out doubled.
    void write(std::string_view bytes) override;
    // Only the caller's own characters count and are read: negotiation never reaches the door, and
    // the door's answers go out with its next output.
    int waiting() override;
    std::uint8_t readOne() override;

private:
    void take();

    TelnetProtocol protocol_;
    std::string received_;  // the caller's characters not read yet, from receivedHead_
    std::size_t receivedHead_ = 0;
    std::string escaped_;
};

}  // namespace platform
