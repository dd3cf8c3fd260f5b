#pragma once
// A program at a call's console socket that speaks the door's messages by hand (a type byte, a
// two-byte length, the body): what a broken, stalled or hostile client can do, and every byte the
// door sends to one.
#include <optional>
#include <string>
#include <vector>

#include "e2e/wait_until.h"

namespace e2e {

// The messages, by their numbers on the wire.
enum ConsoleMessage : int {
    kHello = 1, kKey = 2, kTrappedKey = 3, kShellDone = 4, kDetach = 5,
    kStatus = 16, kRefused = 17, kScreen = 18, kTraps = 19, kRunShell = 20, kCallEnded = 21,
};
enum ConsoleMode : int { kQuery = 0, kAttach = 1, kWatch = 2 };

struct ReceivedMessage {
    int type;
    std::string body;
};

class ConsoleSocketClient final : public Endpoint {
public:
    // Connects; connected() says whether it could.
    explicit ConsoleSocketClient(const std::string& socketPath);
    ~ConsoleSocketClient() override;
    ConsoleSocketClient(const ConsoleSocketClient&) = delete;
    ConsoleSocketClient& operator=(const ConsoleSocketClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    void sendBytes(const std::string& bytes);
    void sendMessage(int type, const std::string& body = {});
    void hello(int mode);
    // F2 is kind 0 (a function key), code 2.
    void pressTrapped(int kind, int code) { sendMessage(kTrappedKey, std::string{char(kind), char(code)}); }
    // Nothing more is read: what the door sends piles up in the socket.
    void stopReading() { reading_ = false; }

    // Every byte the door has sent, the messages cut out of them, and whether it closed its end.
    const std::string& received() const { return received_; }
    std::vector<ReceivedMessage> messages() const;
    std::optional<ReceivedMessage> last(int type) const;
    bool closedByDoor() const { return closed_; }
    // The rows of the latest screen received, as code page 437 bytes; empty before the first.
    std::vector<std::string> screenRows() const;

    int descriptor() const override { return reading_ && !closed_ ? fd_ : -1; }
    void drain() override;

private:
    int fd_ = -1;
    bool reading_ = true;
    bool closed_ = false;
    std::string received_;
};

// Connects as another user (the test runs as root), says hello as mode and returns everything the
// door sent before it closed the connection or a second had passed; nothing when no connection
// could be made.
std::optional<std::string> ConnectAsUser(const std::string& socketPath, unsigned int uid, int mode);

}  // namespace e2e
