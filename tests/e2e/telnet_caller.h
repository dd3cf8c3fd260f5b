#pragma once
// A caller's telnet client on the loopback: what the test types goes out exactly as given (the test
// writes any telnet commands itself), and what comes in is read as a telnet client reads it.
#include <string>
#include <vector>

#include "e2e/wait_until.h"

namespace e2e {

// Telnet's command bytes, for the tests to write what a client sends.
namespace telnet {
inline const std::string kIac = "\xff";
inline const std::string kDont = "\xfe";
inline const std::string kDo = "\xfd";
inline const std::string kWont = "\xfc";
inline const std::string kWill = "\xfb";
inline const std::string kSb = "\xfa";
inline const std::string kSe = "\xf0";
inline const std::string kEcho = "\x01";
inline const std::string kSga = "\x03";
inline const std::string kTimingMark = "\x06";
inline const std::string kTtype = "\x18";
inline const std::string kNaws = "\x1f";
inline const std::string kNul(1, '\0');
}  // namespace telnet

class TelnetCaller final : public Endpoint {
public:
    // Connects to the port on 127.0.0.1.
    explicit TelnetCaller(int port);
    ~TelnetCaller() override;
    TelnetCaller(const TelnetCaller&) = delete;
    TelnetCaller& operator=(const TelnetCaller&) = delete;

    void send(const std::string& bytes);
    // The bytes the door sent with its telnet undone (kIac kIac as 255, commands taken out).
    const std::string& received() const { return received_; }
    // Everything that came, as it came.
    const std::string& raw() const { return raw_; }
    // Each command that came (kIac and what belongs to it), in order.
    const std::vector<std::string>& commands() const { return commands_; }

    // The ways a caller goes: the connection closed, reset, or its sending side shut.
    void hangUp();
    void reset();
    void shutDownSending();
    bool hungUp() const { return socket_ < 0; }
    // The caller's client stalls: nothing more is read, and the door's output piles up on the way.
    void stopReading() { reading_ = false; }
    // How many bytes have come that the caller has not read.
    int unread() const;

    int descriptor() const override { return reading_ ? socket_ : -1; }
    void drain() override;

private:
    void decode(char c);

    int socket_ = -1;
    std::string raw_;
    std::string received_;
    std::vector<std::string> commands_;
    std::string command_;  // a command under way
    bool sendingShut_ = false;
    bool reading_ = true;
};

}  // namespace e2e
