#pragma once
// The attaching end of a call's socket: connecting to the door as the user this program runs as,
// and the door's messages as they come.
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/attach/console_wire.h"

namespace platform {

class CallLink {
public:
    // Connects to the call listening at path. A socket that nobody listens on any more, left by a
    // door that was killed, is removed on the way: ENOENT as for a call that has ended. A socket
    // that a process of another user listens on is refused (EPERM) before anything is sent, root
    // being another user too. Throws SystemError. A link that only asks (Waiting::Never) sends
    // only its hello, which a fresh socket always takes, and never waits to send.
    enum class Waiting { ToSend, Never };
    explicit CallLink(const std::string& path, Waiting waiting = Waiting::ToSend);
    ~CallLink();
    CallLink(const CallLink&) = delete;
    CallLink& operator=(const CallLink&) = delete;

    int descriptor() const { return fd_; }
    // The process that listens at the other end.
    pid_t listenerPid() const { return listenerPid_; }
    // Sends one message whole; false when the door has gone.
    bool send(wire::Type type, std::string_view body = {});
    // Sends a message made already (wire::Frame) whole; false when the door has gone.
    bool sendFrame(std::string_view frame);
    // Reads what has come, waiting at most timeoutMs for the first of it (0: not at all); false
    // once the door has closed its end or spoken what is not this language.
    bool receive(int timeoutMs = 0);
    // One read of what has come, without waiting: false once the door has closed its end (and
    // said nothing more) or spoken what is not this language.
    bool receiveOnce();
    std::optional<wire::Message> next() { return reader_.next(); }
    // The next message, waiting at most timeoutMs for it; nothing when none came or the door went.
    std::optional<wire::Message> await(int timeoutMs);

private:
    int fd_ = -1;
    pid_t listenerPid_ = 0;
    wire::MessageReader reader_{wire::kLongestFromDoor};
};

// Whether the process pid, of this user, still listens at path. A door that was killed outright no
// longer does, even while its process waits to be reaped and its socket is left behind.
bool StillListens(const std::string& path, pid_t pid);

// A call that answered, by the socket it listens on.
struct RunningCall {
    std::string socketPath;
    wire::CallStatus status;
};

// Every call in the run directory that answers within a moment (all asked at once, among many
// calls by a few threads), ordered by node and process; sockets of doors that were killed are
// removed on the way. Calls that could not be asked, or did not answer, are told in `problems`,
// one line each, in the order of the run directory's listing.
std::vector<RunningCall> FindRunningCalls(const std::string& runDirectory, std::vector<std::string>& problems);

}  // namespace platform
