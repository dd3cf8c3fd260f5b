#include "platform/attach/call_link.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>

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

bool CallLink::send(wire::Type type, std::string_view body) { return sendFrame(wire::Frame(type, body)); }

bool CallLink::sendFrame(std::string_view frame) {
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

namespace {

// One call in the asking: its connection while it is asked, then its status or the line that
// tells why there is none (neither for a call that ended meanwhile).
struct Question {
    std::optional<CallLink> link;
    std::optional<wire::CallStatus> status;
    std::string problem;
};

// What the threads that ask share: the calls, the next of them that nobody has taken, and the
// hello they say.
struct Asking {
    const std::vector<std::string>& paths;
    std::vector<Question>& questions;
    std::atomic<std::size_t>& next;
    std::size_t last;
    std::string_view hello;
};

// The answer that has come on a question's connection, if it is whole; false while it is not.
bool TakeAnswer(const std::string& path, Question& question) {
    bool open = question.link->receiveOnce();
    auto answer = question.link->next();
    if (!answer) {
        if (open) return false;
        question.problem = "the call at " + path + " did not answer";
    } else if (answer->type == wire::Type::Refused) {
        question.problem = "the call at " + path + " refuses: " + answer->body;
    } else if (auto status = answer->type == wire::Type::Status ? wire::ParseStatus(answer->body) : std::nullopt) {
        question.status = std::move(status);
    } else {
        question.problem = "the call at " + path + " answered what this door does not understand";
    }
    question.link.reset();
    return true;
}

// Takes the next call nobody has taken, connects and says the hello, until none is left; then
// takes the answers to its own as they come, for the patience from its last question on.
void Ask(const Asking& asking) {
    std::vector<std::size_t> mine;
    for (std::size_t i; (i = asking.next.fetch_add(1, std::memory_order_relaxed)) < asking.last;) {
        Question& question = asking.questions[i];
        try {
            question.link.emplace(asking.paths[i], CallLink::Waiting::Never);
            // One that closed before taking its hello has ended meanwhile.
            if (question.link->sendFrame(asking.hello)) mine.push_back(i);
            else question.link.reset();
        } catch (const SystemError& error) {
            // A call that ended while it was being asked is simply not there any more.
            if (error.error != ENOENT) question.problem = error.what();
        }
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerPatienceMs);
    std::vector<pollfd> looks;
    looks.reserve(mine.size());
    while (!mine.empty()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        looks.clear();
        for (std::size_t i : mine) looks.push_back({asking.questions[i].link->descriptor(), POLLIN, 0});
        if (::poll(looks.data(), looks.size(), static_cast<int>(left)) < 0 && errno != EINTR) break;
        // Those that have answered (or gone) leave the list; the others keep their places.
        std::size_t kept = 0;
        for (std::size_t k = 0; k < mine.size(); ++k) {
            std::size_t i = mine[k];
            if (looks[k].revents != 0 && TakeAnswer(asking.paths[i], asking.questions[i])) continue;
            mine[kept++] = i;
        }
        mine.resize(kept);
    }
    for (std::size_t i : mine) {
        asking.questions[i].problem = "the call at " + asking.paths[i] + " did not answer";
        asking.questions[i].link.reset();
    }
}

// The processors this program may run on.
std::size_t ProcessorsToRunOn() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
}

}  // namespace

// Every call is asked at once and their answers taken as they come: a listing of many calls takes
// about as long as the slowest answer, not as long as all of them one after the other. Among many
// calls a few threads share the asking, each taking the next call as it is free: a connection
// wakes its door, and the wake costs the connecting processor several microseconds (on a virtual
// machine more than anything else the listing does), so that one thread alone would spend most
// of the listing waking doors one after the other; on several processors the wakes overlap.
std::vector<RunningCall> FindRunningCalls(const std::string& runDirectory, std::vector<std::string>& problems) {
    // Bounded, as the descriptors this program may hold are.
    constexpr std::size_t kAskedAtOnce = 256;
    // Fewer calls than this are not worth a thread: one costs about as much to start as asking a
    // handful of calls.
    constexpr std::size_t kCallsAThread = 16;
    constexpr std::size_t kMostThreads = 4;
    const std::string hello = wire::Frame(wire::Type::Hello, wire::HelloBody(wire::Mode::Query));
    std::vector<std::string> paths = CallSocketsIn(runDirectory);
    std::vector<Question> questions(paths.size());
    std::size_t processors = paths.size() > kCallsAThread ? ProcessorsToRunOn() : 1;
    for (std::size_t first = 0; first < paths.size(); first += kAskedAtOnce) {
        std::atomic<std::size_t> next{first};
        Asking asking{paths, questions, next, std::min(paths.size(), first + kAskedAtOnce), hello};
        std::size_t threads = std::min({(asking.last - first + kCallsAThread - 1) / kCallsAThread, kMostThreads, processors});
        std::vector<std::thread> helpers;
        std::vector<std::exception_ptr> failures(threads);
        if (threads > 1) {
            // The helpers hear no signal: every signal this program takes is this thread's, as it
            // would be without them.
            sigset_t all, before;
            ::sigfillset(&all);
            ::pthread_sigmask(SIG_BLOCK, &all, &before);
            for (std::size_t t = 1; t < threads; ++t) {
                try {
                    helpers.emplace_back([&asking, &failures, t] {
                        try {
                            Ask(asking);
                        } catch (...) {
                            failures[t] = std::current_exception();
                        }
                    });
                } catch (const std::system_error&) {
                    break;  // no more threads to be had: those there are take the more
                }
            }
            ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        }
        try {
            Ask(asking);
        } catch (...) {
            failures[0] = std::current_exception();  // thrown once the helpers have ended
        }
        for (std::thread& helper : helpers) helper.join();
        for (const std::exception_ptr& failure : failures)
            if (failure) std::rethrow_exception(failure);
    }
    std::vector<RunningCall> calls;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (questions[i].status) calls.push_back({std::move(paths[i]), std::move(*questions[i].status)});
        else if (!questions[i].problem.empty()) problems.push_back(std::move(questions[i].problem));
    }
    std::sort(calls.begin(), calls.end(), [](const RunningCall& a, const RunningCall& b) {
        return a.status.node != b.status.node ? a.status.node < b.status.node : a.status.pid < b.status.pid;
    });
    return calls;
}

}  // namespace platform
