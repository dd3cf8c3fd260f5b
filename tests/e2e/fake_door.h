#pragma once
// A program that listens where a call would and is no door of the sysop's: made by another user,
// or speaking out of turn. It answers every connection with the same bytes and keeps every byte
// a client sent it, for the test to see whether a client trusted it.
#include <sys/types.h>

#include <optional>
#include <string>

#include "e2e/wait_until.h"

namespace e2e {

struct FakeDoorSetUp {
    std::string socketDirectory;   // made (mode 0700) by the fake's user when missing
    std::optional<uid_t> user;     // the user it runs as (the test runs as root); this one's else
    std::string answer;            // sent whole on every connection
};

class FakeDoor final : public Endpoint {
public:
    // Starts it and waits until it listens at socketPath(); listening() says whether it does.
    explicit FakeDoor(const FakeDoorSetUp& setUp);
    ~FakeDoor() override;
    FakeDoor(const FakeDoor&) = delete;
    FakeDoor& operator=(const FakeDoor&) = delete;

    bool listening() const { return !socketPath_.empty(); }
    // node3-<its process id>, in the directory.
    const std::string& socketPath() const { return socketPath_; }
    pid_t pid() const { return pid_; }
    // How many connections it took, and every byte they sent.
    int connections() const { return connections_; }
    const std::string& heard() const { return heard_; }

    int descriptor() const override { return report_; }
    void drain() override;

private:
    pid_t pid_ = -1;
    int report_ = -1;
    std::string socketPath_;
    std::string pending_;
    int connections_ = 0;
    std::string heard_;
};

// Messages as the door sends them: a type, two bytes of length, the body.
std::string DoorFrame(int type, const std::string& body);
// A call's status on node 3 (process pid), as the door tells it, the door's directory as given.
std::string StatusOfCall(pid_t pid, const std::string& callerName, const std::string& directory = "/srv/bbs");
// A whole screen of blanks with text at its top left.
std::string ScreenShowing(const std::string& text);

}  // namespace e2e
