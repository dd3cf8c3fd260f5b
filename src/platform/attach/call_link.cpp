#include "platform/attach/call_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include "platform/system/system_error.h"
#include "platform/system/unix_socket_address.h"
#include "platform/attach/run_directory.h"

namespace platform {
namespace {

constexpr int kAnswerPatienceMs = 2000;

[[noreturn]] void Fail(const std::string& doing, const std::string& path, int error) {
    throw SystemError(SystemError::Step::Open, doing, path, error);
}

}  // namespace

CallLink::CallLink(const std::string& path, Waiting waiting) {
    std::optional<sockaddr_un> address = UnixSocketAddress(path);
    if (!address) Fail("connect to the call at", path, ENAMETOOLONG);
    // Without waiting: a door that takes no connections (stopped, or stuck) must not hold this
    // program up; its queue of connections full, it is EAGAIN at once.
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) Fail("make a socket to connect to the call at", path, errno);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        int error = errno;
        ::close(fd_);
        fd_ = -1;
        if (error == ECONNREFUSED) {
            // Nobody listens: the door that made it was killed before it could remove it.
            ::unlink(path.c_str());
            error = ENOENT;
        }
        Fail("connect to the call at", path, error);
    }
    // Before a byte is sent: whoever listens there must be a door of this user's, or it would
    // see the sysop's keys and could ask this end to start a shell.
    ucred peer{};
    socklen_t size = sizeof peer;
    bool known = ::getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
    static const uid_t me = ::geteuid();
    if (!known || peer.uid != me) {
        ::close(fd_);
        fd_ = -1;
        Fail("trust a program of another user listening at", path, EPERM);
    }
    listenerPid_ = peer.pid;
    if (waiting == Waiting::ToSend) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

CallLink::~CallLink() {
    if (fd_ >= 0) ::close(fd_);
}

bool CallLink::send(wire::Type type, std::string_view body) {
    std::string frame = wire::Frame(type, body);
    std::string_view left = frame;
    while (!left.empty()) {
        ssize_t n = ::send(fd_, left.data(), left.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        left.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool CallLink::receive(int timeoutMs) {
    if (timeoutMs > 0) {
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, timeoutMs) <= 0) return true;
    }
    char buffer[8192];
    for (;;) {
        ssize_t got = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            reader_.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
            // Less than was asked for: the rest, if any comes, makes the socket readable again.
            if (static_cast<std::size_t>(got) < sizeof buffer) return !reader_.broken();
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return !reader_.broken();
        return false;
    }
}

bool CallLink::receiveOnce() {
    char buffer[8192];
    for (;;) {
        ssize_t got = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            reader_.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
            return !reader_.broken();
        }
        if (got < 0 && errno == EINTR) continue;
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !reader_.broken();
    }
}

std::optional<wire::Message> CallLink::await(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (auto message = reader_.next()) return message;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return std::nullopt;
        bool open = receive(static_cast<int>(left));
        if (auto message = reader_.next()) return message;
        if (!open) return std::nullopt;
    }
}

bool StillListens(const std::string& path, pid_t pid) {
    std::optional<sockaddr_un> address = UnixSocketAddress(path);
    if (!address || pid <= 0) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool listens = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) {
        ucred peer{};
        socklen_t size = sizeof peer;
        listens = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.pid == pid &&
                  peer.uid == ::geteuid();
    } else {
        // Its queue of connections full: someone listens, and only its door could listen there.
        listens = errno == EAGAIN;
    }
    // Closed without a word: the door drops a connection that goes before saying what it wants.
    ::close(fd);
    return listens;
}

// Every call is asked at once and their answers taken as they come: a listing of many calls takes
// about as long as the slowest answer, not as long as all of them one after the other.
std::vector<RunningCall> FindRunningCalls(const std::string& runDirectory, std::vector<std::string>& problems) {
    // Bounded, as the descriptors this program may hold are.
    constexpr std::size_t kAskedAtOnce = 256;
    struct Question {
        std::string path;
        std::unique_ptr<CallLink> link;
    };
    std::vector<RunningCall> calls;
    std::vector<std::string> paths = CallSocketsIn(runDirectory);
    for (std::size_t first = 0; first < paths.size(); first += kAskedAtOnce) {
        std::vector<Question> waiting;
        for (std::size_t i = first; i < std::min(paths.size(), first + kAskedAtOnce); ++i) {
            try {
                auto link = std::make_unique<CallLink>(paths[i], CallLink::Waiting::Never);
                if (link->send(wire::Type::Hello, wire::HelloBody(wire::Mode::Query)))
                    waiting.push_back({paths[i], std::move(link)});
            } catch (const SystemError& error) {
                // A call that ended while it was being asked is simply not there any more.
                if (error.error != ENOENT) problems.push_back(error.what());
            }
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerPatienceMs);
        while (!waiting.empty()) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) break;
            std::vector<pollfd> looks;
            for (const Question& question : waiting) looks.push_back({question.link->descriptor(), POLLIN, 0});
            if (::poll(looks.data(), looks.size(), static_cast<int>(left)) < 0 && errno != EINTR) break;
            std::vector<Question> still;
            for (std::size_t i = 0; i < waiting.size(); ++i) {
                Question& question = waiting[i];
                if (looks[i].revents == 0) {
                    still.push_back(std::move(question));
                    continue;
                }
                bool open = question.link->receiveOnce();
                auto answer = question.link->next();
                if (!answer) {
                    if (open) still.push_back(std::move(question));
                    else problems.push_back("the call at " + question.path + " did not answer");
                    continue;
                }
                if (answer->type == wire::Type::Refused) {
                    problems.push_back("the call at " + question.path + " refuses: " + answer->body);
                    continue;
                }
                auto status = answer->type == wire::Type::Status ? wire::ParseStatus(answer->body) : std::nullopt;
                if (!status) {
                    problems.push_back("the call at " + question.path + " answered what this door does not understand");
                    continue;
                }
                calls.push_back({question.path, *status});
            }
            waiting = std::move(still);
        }
        for (const Question& question : waiting) problems.push_back("the call at " + question.path + " did not answer");
    }
    std::sort(calls.begin(), calls.end(), [](const RunningCall& a, const RunningCall& b) {
        return a.status.node != b.status.node ? a.status.node < b.status.node : a.status.pid < b.status.pid;
    });
    return calls;
}

}  // namespace platform
