#pragma once
// A host that runs DOOR32 doors as Mystic and Talisman do: it listens on 127.0.0.1, accepts a
// telnet caller and greets it (the host will echo and will not send go-ahead), writes door32.sys
// naming the accepted socket's descriptor, and starts the door in a session of its own, without a
// terminal, standard input and output on /dev/null, the caller's socket inherited. Like a host
// that forks for its door, it leaves its listening socket and another caller's line open to the
// door as well, which the door must not keep.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "e2e/door_process.h"
#include "e2e/temporary_directory.h"
#include "e2e/wait_until.h"

namespace e2e {

class SocketHost {
public:
    SocketHost();
    ~SocketHost();
    SocketHost(const SocketHost&) = delete;
    SocketHost& operator=(const SocketHost&) = delete;

    int port() const { return port_; }
    // Accepts the caller who has connected and greets it.
    void acceptCaller();
    // The host's end of the caller's connection, the descriptor it names in door32.sys.
    int callerDescriptor() const { return caller_; }
    int listeningDescriptor() const { return listener_; }
    int otherCallersLine() const { return otherLine_; }

    // The host's files (door32.sys and the door's configuration) and the door's own directory.
    const TemporaryDirectory& files() const { return files_; }
    const TemporaryDirectory& directory() const { return directory_; }

    // Writes door32.sys and a configuration file that names it (with this locked speed), and starts
    // the door on them.
    void start(const std::string& door32, const Environment& environment = {}, const std::string& lockedSpeed = "NONE");
    // Starts a program as the host starts its door command (a door script) with these arguments.
    void startProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const Environment& environment);

    bool waitFor(Endpoint& caller, const std::function<bool()>& done, std::chrono::milliseconds timeout = kPatience);
    std::optional<int> waitForExit(Endpoint& caller, std::chrono::milliseconds timeout = kPatience);
    bool ended() { return process_.ended(); }
    // A signal to the door, as the host sends it.
    void signal(int number) const { process_.signal(number); }
    std::optional<std::chrono::steady_clock::time_point> endedAt() const { return process_.endedAt(); }
    // Whether the running door holds the same open file as this descriptor of the host's.
    bool doorHolds(int descriptor) const;
    std::string errorOutput() const { return ReadWholeFile(errorFiles_ / "stderr"); }

private:
    int listener_ = -1;
    int port_ = 0;
    int caller_ = -1;
    int otherLine_ = -1;
    int otherLineEnd_ = -1;
    TemporaryDirectory files_;
    TemporaryDirectory directory_;
    TemporaryDirectory errorFiles_;
    DoorProcess process_;
};

}  // namespace e2e
