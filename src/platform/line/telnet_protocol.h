#pragma once
// The telnet protocol of a caller's connection (RFC 854 and 855), byte by byte: what the caller's
// client sends with its commands and option negotiation taken out, the door's answers to the
// negotiation, and the door's own bytes made safe to send.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class TelnetProtocol {
public:
    TelnetProtocol();

    // Takes bytes from the caller's client. The caller's own bytes are appended to `data`: Enter
    // (CR LF or CR NUL) as one CR, IAC IAC as one 255, and nothing of a command, a negotiation or a
    // sub-negotiation. The door's answers to the negotiation are appended to `replies`. A command
    // cut off by the end of `bytes` goes on with the next call.
    void receive(std::string_view bytes, std::string& data, std::string& replies);

    // The door's bytes as they go on the connection: every 255 doubled.
    static void escape(std::string_view bytes, std::string& out);

    // Whether the bytes taken so far end inside a command or a sub-negotiation.
    bool inCommand() const { return state_ != State::Data; }

private:
    enum class State { Data, Command, Option, SubNegotiation, SubNegotiationCommand };

    void takeData(std::uint8_t byte, std::string& data);
    void takeCommand(std::uint8_t byte, std::string& data);
    void negotiate(std::uint8_t verb, std::uint8_t option, std::string& replies);

    State state_ = State::Data;
    std::uint8_t verb_ = 0;
    bool afterReturn_ = false;  // the last byte of the caller's own was CR
    // Which options are on, the door's side (WILL/WONT) and the client's side (DO/DONT).
    std::array<bool, 256> oursOn_{};
    std::array<bool, 256> theirsOn_{};
};

}  // namespace platform
