#include "platform/line/telnet_protocol.h"

namespace platform {
namespace {

constexpr std::uint8_t kIac = 255;
constexpr std::uint8_t kDont = 254;
constexpr std::uint8_t kDo = 253;
constexpr std::uint8_t kWont = 252;
constexpr std::uint8_t kWill = 251;
constexpr std::uint8_t kSb = 250;
constexpr std::uint8_t kSe = 240;

constexpr std::uint8_t kBinary = 0;
constexpr std::uint8_t kEcho = 1;
constexpr std::uint8_t kSuppressGoAhead = 3;

// What the door does on its side: it echoes what is typed, sends no go-ahead and sends 8-bit code
// page 437. On the client's side it takes 8-bit bytes without go-ahead. Every other option is
// refused.
bool WeDo(std::uint8_t option) { return option == kEcho || option == kSuppressGoAhead || option == kBinary; }
bool WeLetThemDo(std::uint8_t option) { return option == kSuppressGoAhead || option == kBinary; }

void Reply(std::string& replies, std::uint8_t verb, std::uint8_t option) {
    replies += static_cast<char>(kIac);
    replies += static_cast<char>(verb);
    replies += static_cast<char>(option);
}

}  // namespace

// The host negotiated the session before it handed the connection over, and a client is in the
// modes the door works in (the door's echo, no go-ahead, 8-bit) only when the host asked for them:
// they count as on, so that a client's late agreement to the host's request is not answered again.
TelnetProtocol::TelnetProtocol() {
    for (int option = 0; option < 256; ++option) {
        oursOn_[static_cast<std::size_t>(option)] = WeDo(static_cast<std::uint8_t>(option));
        theirsOn_[static_cast<std::size_t>(option)] = WeLetThemDo(static_cast<std::uint8_t>(option));
    }
}

void TelnetProtocol::receive(std::string_view bytes, std::string& data, std::string& replies) {
    for (char c : bytes) {
        auto byte = static_cast<std::uint8_t>(c);
        switch (state_) {
        case State::Data:
            if (byte == kIac) state_ = State::Command;
            else takeData(byte, data);
            break;
        case State::Command:
            takeCommand(byte, data);
            break;
        case State::Option:
            negotiate(verb_, byte, replies);
            state_ = State::Data;
            break;
        case State::SubNegotiation:
            // Its parameters are the option's business, not the caller's text: all are dropped.
            if (byte == kIac) state_ = State::SubNegotiationCommand;
            break;
        case State::SubNegotiationCommand:
            if (byte == kSe) state_ = State::Data;
            else if (byte == kIac) state_ = State::SubNegotiation;  // a 255 among the parameters
            else takeCommand(byte, data);  // IAC and a command ends a sub-negotiation left open
            break;
        }
    }
}

// Enter comes as CR LF, or CR NUL (RFC 854): the CR is the door's Enter at once, and the LF or NUL
// after it is dropped, commands between the two notwithstanding.
void TelnetProtocol::takeData(std::uint8_t byte, std::string& data) {
    bool endsReturn = afterReturn_ && (byte == '\n' || byte == '\0');
    afterReturn_ = byte == '\r';
    if (!endsReturn) data += static_cast<char>(byte);
}

void TelnetProtocol::takeCommand(std::uint8_t byte, std::string& data) {
    switch (byte) {
    case kIac:
        state_ = State::Data;
        takeData(byte, data);
        return;
    case kWill:
    case kWont:
    case kDo:
    case kDont:
        verb_ = byte;
        state_ = State::Option;
        return;
    case kSb:
        state_ = State::SubNegotiation;
        return;
    default:
        // NOP, data mark, break, interrupt, abort output, are-you-there, erase character or line,
        // go-ahead, a stray SE, or no command at all: none of them is the caller's text.
        state_ = State::Data;
        return;
    }
}

// RFC 854's rules: a request for an option the door does not do is refused; a request for a mode
// already in effect is not answered, so that two sides never answer each other for ever; an
// option the door does is agreed to; and a side may always turn an option off.
void TelnetProtocol::negotiate(std::uint8_t verb, std::uint8_t option, std::string& replies) {
    bool& ours = oursOn_[option];
    bool& theirs = theirsOn_[option];
    switch (verb) {
    case kDo:
        if (ours) return;
        if (WeDo(option)) {
            ours = true;
            Reply(replies, kWill, option);
        } else {
            Reply(replies, kWont, option);
        }
        return;
    case kDont:
        if (!ours) return;
        ours = false;
        Reply(replies, kWont, option);
        return;
    case kWill:
        if (theirs) return;
        if (WeLetThemDo(option)) {
            theirs = true;
            Reply(replies, kDo, option);
        } else {
            Reply(replies, kDont, option);
        }
        return;
    case kWont:
        if (!theirs) return;
        theirs = false;
        Reply(replies, kDont, option);
        return;
    default:
        return;
    }
}

void TelnetProtocol::escape(std::string_view bytes, std::string& out) {
    for (char c : bytes) {
        out += c;
        if (static_cast<std::uint8_t>(c) == kIac) out += c;
    }
}

}  // namespace platform
