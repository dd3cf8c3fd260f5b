#include "platform/attach/attached_console.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/system/poll_waiter.h"
#include "platform/system/system_error.h"
#include "platform/system/system_log.h"
#include "platform/system/terminal_rescue.h"
#include "platform/system/unix_socket_address.h"
#include "platform/system/user_name.h"
#include "platform/attach/console_wire.h"
#include "platform/attach/run_directory.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// Views at once. The one console has a place of its own beside them, and connections that have
// not yet said what they want (--nodes asking among them) have places of their own too: no number
// of views keeps the sysop's console or a look at the call out.
constexpr std::size_t kMostViews = 16;
constexpr int kBacklog = 8;
constexpr std::size_t kMostGreeting = kBacklog;
// A terminal that has taken nothing for this long while the door had a screen for it is let go.
constexpr auto kStallLimit = 3s;
constexpr int kSocketRoom = 16 * 1024;
// How long a new screen waits for the door to be back in its wait.
constexpr auto kScreenDelay = 1ms;
// How long the call's end waits for slow terminals to hear it.
constexpr auto kLastWordsPatience = 1s;
// Keys held for the door, as the keyboard's own buffer holds them.
constexpr std::size_t kMostKeys = 256;
constexpr std::size_t kMostTrappedKeys = 16;
// A screen or two and the door's few words: a terminal that lets more pile up has stopped reading.
constexpr std::size_t kLongestOutbox = 64 * 1024;

// One short message, sent at once on a connection about to be closed: a fresh socket's buffer
// has room for it.
void SayAtOnce(int fd, wire::Type type, std::string_view body) {
    std::string frame = wire::Frame(type, body);
    ssize_t sent = ::send(fd, frame.data(), frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    (void)sent;
}

[[noreturn]] void Fail(const std::string& doing, const std::string& path, int error) {
    throw SystemError(SystemError::Step::Open, doing, path, error);
}

}  // namespace

struct AttachedConsole::Connection {
    int fd = -1;
    pid_t pid = 0;
    Role role = Role::Greeting;
    wire::MessageReader reader{wire::kLongestFromClient};
    std::string outbox;
    std::size_t sent = 0;           // of the outbox
    std::uint64_t shownSerial = 0;  // the latest screen it has been given
    Clock::time_point waitingSince;
    bool watchingOutput = false;
    bool watched = false;  // in the epoll set: a connection done at its first read never is
    bool shellDone = false;
    bool gone = false;

    bool hasOutput() const { return sent < outbox.size(); }
    bool seesScreen() const { return role == Role::Console || role == Role::Watcher; }
};

AttachedConsole::AttachedConsole() : started_(Clock::now()) {}

AttachedConsole::~AttachedConsole() { restore(); }

// The call listens from its first wait on, once the caller has had its first bytes: nothing the
// caller does not need comes before them, and a console attaches within moments of the start.
void AttachedConsole::offerAttachment(const CallDescription& call) {
    if (listener_ >= 0 || offerWaits_) return;
    call_ = call;
    if (!call.callerWaits) {
        listen();
        return;
    }
    offerWaits_ = true;
}

// A call that cannot listen goes on without a console; the reason goes to the system log, since
// nobody is at a console to read it.
// Whether it has begun to listen now.
bool AttachedConsole::listenIfOffered() {
    if (!offerWaits_) return false;
    offerWaits_ = false;
    try {
        listen();
        return true;
    } catch (const SystemError& error) {
        Syslog().error(std::string("no console can attach to this call: ") + error.what());
        return false;
    }
}

void AttachedConsole::listen() {
    const CallDescription& call = call_;
    char here[PATH_MAX];
    directory_ = ::getcwd(here, sizeof here) != nullptr ? here : "";
    std::string directory = RunDirectoryPath();
    MakePrivateRunDirectory(directory);
    RemoveSocketsOfEndedDoors(directory);
    std::string name = CallSocketFileName({call.node, ::getpid()});
    std::string path = directory + "/" + name;
    // Bound under a hidden name and renamed once it listens: a socket under a call's name answers.
    std::string hidden = directory + "/." + name;
    std::optional<sockaddr_un> address = UnixSocketAddress(hidden);
    if (!address) Fail("listen for a console on", path, ENAMETOOLONG);

    int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0) Fail("make a socket to listen for a console on", path, errno);
    ::unlink(hidden.c_str());
    RemoveOnFatalSignal(hidden);
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        ::chmod(hidden.c_str(), 0600) != 0 || ::listen(listener, kBacklog) != 0 ||
        ::rename(hidden.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::close(listener);
        ::unlink(hidden.c_str());
        KeepOnFatalSignal(hidden);
        Fail("listen for a console on", path, error);
    }
    RemoveOnFatalSignal(path);
    KeepOnFatalSignal(hidden);

    int epoll = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event wanted{};
    wanted.events = EPOLLIN;
    wanted.data.ptr = nullptr;  // the listening socket
    if (epoll < 0 || ::epoll_ctl(epoll, EPOLL_CTL_ADD, listener, &wanted) != 0) {
        int error = errno;
        if (epoll >= 0) ::close(epoll);
        ::close(listener);
        ::unlink(path.c_str());
        KeepOnFatalSignal(path);
        Fail("listen for a console on", path, error);
    }
    listener_ = listener;
    epoll_ = epoll;
    // A wait from before (of another epoll set that had this number) tells nothing of this one.
    listenedAtWait_ = LastWaitSaw(epoll).wait;
    pid_ = ::getpid();
    path_ = path;
}

// Everything that has come since the last look, without waiting. The door's wait has looked at
// the epoll set already: it is asked again only when that wait found it readable (once a wait),
// or when the last wait did not look at it.
void AttachedConsole::pump() {
    if (epoll_ < 0) return;
    LastSighting seen = LastWaitSaw(epoll_);
    // Only a wait since the call began to listen can speak of this epoll set.
    bool fresh = seen.looked && seen.wait > listenedAtWait_;
    if (fresh && (!seen.readable || seen.wait == pumpedAtWait_)) {
        letStalledGo();
        return;
    }
    pumpedAtWait_ = seen.wait;
    // With nobody connected the set holds the listener alone: what the wait found readable is a
    // newcomer, taken at once (one a wake: another that waits wakes the next wait).
    if (fresh && connections_.empty() && listener_ >= 0) {
        acceptWaiting(1);
        letStalledGo();
        return;
    }
    pumpNow();
}

void AttachedConsole::pumpNow() {
    if (epoll_ < 0) return;
    epoll_event events[16];
    int ready = ::epoll_wait(epoll_, events, 16, 0);
    for (int i = 0; i < ready; ++i) {
        auto* connection = static_cast<Connection*>(events[i].data.ptr);
        if (connection == nullptr) {
            acceptWaiting(kBacklog);
            continue;
        }
        if (connection->gone) continue;
        if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) readFrom(*connection);
        if (!connection->gone && (events[i].events & EPOLLOUT)) flush(*connection);
    }
    letStalledGo();
}

// A terminal that has stalled is let go at the next look, not only when a new screen comes.
void AttachedConsole::letStalledGo() {
    auto stalledSince = Clock::now() - kStallLimit;
    for (const auto& connection : connections_)
        if (!connection->gone && connection->hasOutput() && connection->waitingSince < stalledSince) flush(*connection);
    sweep();
}

void AttachedConsole::acceptWaiting(int most) {
    for (int turn = 0; turn < most; ++turn) {
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
            ::close(fd);
            continue;
        }
        static const uid_t owner = ::geteuid();
        if (peer.uid != owner && peer.uid != 0) {
            std::string name = UserName(owner);
            std::string who = owner == 0 ? "root" : name + " or root";
            SayAtOnce(fd, wire::Type::Refused,
                      "this call is " + name + "'s: only " + who + " may attach to it or watch it");
            ::close(fd);
            continue;
        }
        // The one that has waited longest without saying what it wants makes room for the newcomer.
        if (count(Role::Greeting) >= kMostGreeting) {
            auto idle = std::find_if(connections_.begin(), connections_.end(),
                                     [](const auto& c) { return !c->gone && c->role == Role::Greeting; });
            drop(**idle);
        }
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->pid = peer.pid;
        connection->waitingSince = Clock::now();
        connections_.push_back(std::move(connection));
        // Its hello is often here already (--nodes says it as it connects): heard now, not at the
        // next wake. A question answered at once is done before the connection is ever watched.
        Connection& newcomer = *connections_.back();
        readFrom(newcomer);
        if (!newcomer.gone) watch(newcomer);
    }
}

void AttachedConsole::watch(Connection& connection) {
    epoll_event wanted{};
    wanted.events = static_cast<std::uint32_t>(EPOLLIN) | (connection.watchingOutput ? static_cast<std::uint32_t>(EPOLLOUT) : 0u);
    wanted.data.ptr = &connection;
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, connection.fd, &wanted) != 0) return drop(connection);
    connection.watched = true;
}

// Little room in the socket of a terminal that sees the screen: one that reads slowly is not sent
// screens that the next one has made old already; it gets the latest when it has taken the last.
void AttachedConsole::narrowRoom(Connection& connection) {
    int room = kSocketRoom;
    ::setsockopt(connection.fd, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
}

void AttachedConsole::readFrom(Connection& connection) {
    char buffer[4096];
    // A flood is read a few buffers at a time; the rest waits for the next look.
    for (int turn = 0; turn < 4; ++turn) {
        ssize_t got = ::recv(connection.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (got <= 0) return drop(connection);  // gone, or broken
        connection.reader.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
        while (auto message = connection.reader.next()) {
            hear(connection, *message);
            if (connection.gone) return;
        }
        if (connection.reader.broken()) return drop(connection);
        // Less than was asked for: the rest, if any comes, is seen at the next look.
        if (static_cast<std::size_t>(got) < sizeof buffer) return;
    }
}

void AttachedConsole::hear(Connection& connection, const wire::Message& message) {
    switch (connection.role) {
    case Role::Greeting:
        if (message.type != wire::Type::Hello) return drop(connection);
        return greet(connection, message.body);
    case Role::Console: return take(connection, message);
    case Role::Watcher:
        // A view has nothing to say but goodbye.
        return drop(connection);
    case Role::Leaving: return;
    }
}

void AttachedConsole::greet(Connection& connection, const std::string& body) {
    auto hello = wire::ParseHello(body);
    if (!hello) return drop(connection);
    if (hello->version != wire::kVersion) {
        say(connection, wire::Type::Refused,
            "this call's door speaks console version " + std::to_string(wire::kVersion) + ", the attaching one version " +
                std::to_string(hello->version) + ": attach with the same norvika-door");
        return leave(connection);
    }
    switch (hello->mode) {
    case wire::Mode::Query:
        say(connection, wire::Type::Status, statusBody());
        return leave(connection);
    case wire::Mode::Attach:
        if (console_ != nullptr) {
            say(connection, wire::Type::Refused,
                "a console is attached already (process " + std::to_string(console_->pid) +
                    "); norvika-door --watch shows the call beside it");
            return leave(connection);
        }
        // The welcome first, then the keys to trap, then (as it flushes) the screen.
        narrowRoom(connection);
        console_ = &connection;
        say(connection, wire::Type::Status, statusBody());
        say(connection, wire::Type::Traps, wire::KeyListBody(trapped_));
        connection.role = Role::Console;
        break;
    case wire::Mode::Watch:
        if (count(Role::Watcher) >= kMostViews) {
            say(connection, wire::Type::Refused,
                "this call has as many views as it takes (" + std::to_string(kMostViews) + " views); try again later");
            return leave(connection);
        }
        narrowRoom(connection);
        say(connection, wire::Type::Status, statusBody());
        connection.role = Role::Watcher;
        break;
    }
    flush(connection);
}

// The console's keys, as its terminal's keyboard gave them. A press of a key that is not trapped
// (any more) is the ordinary key it gives, as on the door's own terminal.
void AttachedConsole::take(Connection& connection, const wire::Message& message) {
    switch (message.type) {
    case wire::Type::Key:
        if (!wire::IsOrdinaryKey(message.body)) return drop(connection);
        if (keys_.size() < kMostKeys) keys_.push_back(message.body);
        return;
    case wire::Type::TrappedKey: {
        auto key = wire::ParseSpecialKey(message.body);
        if (!key) return drop(connection);
        if (std::find(trapped_.begin(), trapped_.end(), *key) != trapped_.end()) {
            if (trappedKeys_.size() < kMostTrappedKeys) trappedKeys_.push_back(*key);
        } else if (auto ordinary = OrdinaryKey(*key); ordinary && keys_.size() < kMostKeys) {
            keys_.push_back(*ordinary);
        }
        return;
    }
    case wire::Type::ShellDone: connection.shellDone = true; return;
    case wire::Type::Detach: return drop(connection);
    default: return drop(connection);
    }
}

void AttachedConsole::say(Connection& connection, wire::Type type, std::string_view body) {
    // What the door says comes after the screen as it stands when it says it.
    catchUp(connection);
    connection.outbox += wire::Frame(type, body);
    if (connection.outbox.size() - connection.sent > kLongestOutbox) drop(connection);
}

// Gives a terminal that sees the screen the latest one, unless it has it or waits for the last.
void AttachedConsole::catchUp(Connection& connection) {
    if (!connection.seesScreen() || serial_ == 0 || connection.shownSerial == serial_) return;
    connection.outbox += latestFrame();
    connection.shownSerial = serial_;
}

const std::string& AttachedConsole::latestFrame() {
    if (latestFrame_.empty()) latestFrame_ = wire::Frame(wire::Type::Screen, wire::ScreenBody(*latest_));
    return latestFrame_;
}

// Sends what the socket takes now. A screen that could not go at once is not queued behind
// another: the terminal gets the latest one when it has taken the last.
void AttachedConsole::flush(Connection& connection) {
    if (connection.gone) return;
    for (;;) {
        if (!connection.hasOutput()) {
            connection.outbox.clear();
            connection.sent = 0;
            connection.waitingSince = Clock::now();
            catchUp(connection);
            if (!connection.hasOutput()) {
                watchOutput(connection, false);
                if (connection.role == Role::Leaving) drop(connection);
                return;
            }
        }
        ssize_t n = ::send(connection.fd, connection.outbox.data() + connection.sent,
                           connection.outbox.size() - connection.sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            connection.sent += static_cast<std::size_t>(n);
            connection.waitingSince = Clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (Clock::now() - connection.waitingSince > kStallLimit) return drop(connection);
            return watchOutput(connection, true);
        }
        return drop(connection);
    }
}

void AttachedConsole::watchOutput(Connection& connection, bool on) {
    if (connection.watchingOutput == on) return;
    if (!connection.watched) {
        connection.watchingOutput = on;
        return;
    }
    epoll_event wanted{};
    wanted.events = static_cast<std::uint32_t>(EPOLLIN) | (on ? static_cast<std::uint32_t>(EPOLLOUT) : 0u);
    wanted.data.ptr = &connection;
    if (::epoll_ctl(epoll_, EPOLL_CTL_MOD, connection.fd, &wanted) == 0) connection.watchingOutput = on;
}

// A connection that is done: its keys go with it (a console that has gone presses nothing).
void AttachedConsole::drop(Connection& connection) {
    if (connection.gone) return;
    connection.gone = true;
    if (console_ == &connection) {
        console_ = nullptr;
        keys_.clear();
        trappedKeys_.clear();
    }
    if (connection.watched) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, connection.fd, nullptr);
    connection.watched = false;
    ::close(connection.fd);
    connection.fd = -1;
}

// Says its last words and closes once they are sent.
void AttachedConsole::leave(Connection& connection) {
    if (console_ == &connection) {
        console_ = nullptr;
        keys_.clear();
        trappedKeys_.clear();
    }
    connection.role = Role::Leaving;
    flush(connection);
}

std::size_t AttachedConsole::count(Role role) const {
    return static_cast<std::size_t>(std::count_if(connections_.begin(), connections_.end(), [role](const auto& c) {
        return !c->gone && c->role == role;
    }));
}

void AttachedConsole::sweep() {
    std::erase_if(connections_, [](const auto& connection) { return connection->gone; });
}

std::string AttachedConsole::statusBody() const {
    wire::CallStatus status;
    status.pid = static_cast<std::uint32_t>(pid_);
    status.node = static_cast<std::uint32_t>(std::max(0, call_.node));
    status.secondsOn = static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started_).count());
    status.consoleAttached = console_ != nullptr;
    status.consolePid = console_ != nullptr ? static_cast<std::uint32_t>(console_->pid) : 0;
    for (const auto& connection : connections_)
        if (!connection->gone && connection->role == Role::Watcher) ++status.watchers;
    status.callerName = call_.callerName;
    status.directory = directory_;
    return wire::StatusBody(status);
}

// A new screen goes out a moment after the door first shows it, once the door has gone back to
// its wait: what the door sent the caller just before gets there first, not behind the terminals
// it wakes. Screens made meanwhile go out as one, the latest.
void AttachedConsole::present(const TextScreen& screen) {
    // A socket that has only just begun to listen has nothing to tell yet: the next wait looks.
    bool justListening = listenIfOffered();
    if (epoll_ < 0) return;
    if (!justListening) pump();
    if (!latest_ || !(screen == *latest_)) {
        if (latest_) *latest_ = screen;
        else latest_ = std::make_unique<TextScreen>(screen);
        ++serial_;
        latestFrame_.clear();
        if (!screenWaits_) changedAt_ = Clock::now();
        screenWaits_ = true;
    }
    // What the console typed is its echo, and the console waits for it: it goes at once. Only what
    // the caller made waits its moment, for the caller's own echo to be on its way first.
    if (screenWaits_ && !consoleTyped_ && Clock::now() - changedAt_ < kScreenDelay) return;
    screenWaits_ = false;
    consoleTyped_ = false;
    for (const auto& connection : connections_)
        if (!connection->gone && connection->seesScreen()) flush(*connection);
    sweep();
}

// Keys that wait are taken at once; a screen that waits for a terminal, once its moment is over.
int AttachedConsole::keyTimeoutMs() const {
    if (!keys_.empty()) return 0;
    bool anyoneWaits = screenWaits_ && std::any_of(connections_.begin(), connections_.end(), [](const auto& connection) {
        return !connection->gone && connection->seesScreen() && !connection->hasOutput();
    });
    if (!anyoneWaits) return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(changedAt_ + kScreenDelay - Clock::now()).count();
    return static_cast<int>(std::max<long long>(1, left));
}

// Only an attached console has keys to read; a terminal that comes meanwhile is let in at the
// next present(), which every wait makes.
std::optional<std::string> AttachedConsole::takeKey() {
    if (console_ != nullptr) pump();
    if (keys_.empty()) return std::nullopt;
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    consoleTyped_ = true;
    return key;
}

void AttachedConsole::trapKeys(const std::vector<SpecialKey>& keys) {
    trapped_ = keys;
    if (console_ == nullptr) return;
    say(*console_, wire::Type::Traps, wire::KeyListBody(trapped_));
    flush(*console_);
    sweep();
}

std::optional<SpecialKey> AttachedConsole::takeTrappedKey() {
    if (console_ != nullptr) pump();
    if (trappedKeys_.empty()) return std::nullopt;
    SpecialKey key = trappedKeys_.front();
    trappedKeys_.pop_front();
    consoleTyped_ = true;
    return key;
}

// The shell runs where the console's terminal is, in the attaching program, as the sysop who
// attached; the door waits for it as it waits for a shell of its own, and serves the others
// meanwhile. A console that goes away ends the wait.
bool AttachedConsole::runAttachedShell() {
    pumpNow();
    if (console_ == nullptr) return false;
    Connection* console = console_;
    console->shellDone = false;
    say(*console, wire::Type::RunShell);
    flush(*console);
    for (;;) {
        sweep();
        if (console_ != console) return true;
        if (console->shellDone) {
            console->shellDone = false;
            return true;
        }
        // Only a terminal with a screen still to take needs another look in a while (to be let
        // go once it has stalled); otherwise the wait is for the next thing to happen.
        int timeout = anythingToSend() ? 1000 : -1;
        pollfd ready{epoll_, POLLIN, 0};
        ::poll(&ready, 1, timeout);
        pumpNow();
        for (const auto& connection : connections_)
            if (!connection->gone && connection->hasOutput()) flush(*connection);
    }
}

bool AttachedConsole::anythingToSend() const {
    return std::any_of(connections_.begin(), connections_.end(),
                       [](const auto& connection) { return !connection->gone && connection->hasOutput(); });
}

void AttachedConsole::tellCallEnded(std::string_view how) {
    if (epoll_ < 0) return;
    pump();
    stopListening();
    for (const auto& connection : connections_) {
        if (connection->gone) continue;
        if (!connection->seesScreen()) {
            drop(*connection);
            continue;
        }
        say(*connection, wire::Type::CallEnded, how);
        leave(*connection);
    }
    sweep();
    auto deadline = Clock::now() + kLastWordsPatience;
    while (!connections_.empty() && Clock::now() < deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd ready{epoll_, POLLIN, 0};
        ::poll(&ready, 1, static_cast<int>(std::max<long long>(1, left)));
        pumpNow();
    }
}

void AttachedConsole::stopListening() {
    if (listener_ < 0) return;
    // Closed, it leaves the epoll set of itself.
    ::close(listener_);
    listener_ = -1;
    ::unlink(path_.c_str());
    KeepOnFatalSignal(path_);
}

void AttachedConsole::restore() {
    offerWaits_ = false;
    if (epoll_ < 0) return;
    stopListening();
    for (const auto& connection : connections_) drop(*connection);
    connections_.clear();
    ::close(epoll_);
    epoll_ = -1;
    path_.clear();
}

}  // namespace platform
