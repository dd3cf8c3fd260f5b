#include "platform/line/serial_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/system/caller_device.h"
#include "platform/system/signals.h"
#include "platform/system/system_error.h"
#include "platform/system/terminal_rescue.h"
#include "platform/system/unix_socket_address.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// What the kernel may hold for a terminal device before it takes more: on a slow modem, sending
// it takes long, and that is no stall.
constexpr long kDeviceBufferBytes = 4096;
// Start, at most 8 data bits, parity, at most 2 stop bits.
constexpr long kBitsPerCharacter = 12;
// A modem's carrier-detect line gives no event under CLOCAL: it is looked at this often.
constexpr int kCarrierPollMs = 1000;
// What the line last learned of its caller holds this long; the carrier test after every printed
// piece then costs no system call, and a hang-up is still seen well within a second.
constexpr int kCarrierLookMs = 100;
// A door's output between two flushes is a screen or so; more than this is sent at once.
constexpr std::size_t kQueueLimit = 65536;
// Bytes a caller sends ahead of the door's reading are kept up to this; the kernel keeps more.
constexpr std::size_t kReceiveLimit = 65536;
// While the line takes nothing, the door has a turn at least this often (see flush()).
constexpr int kOutputTurnMs = 250;

// The Unix 98 pseudo-terminals' slaves: majors 136 to 143.
bool IsPseudoTerminal(dev_t device) { return major(device) >= 136 && major(device) <= 143; }

// The monotonic clock to a tick (a few milliseconds): cheaper to read than the precise one, and
// precise enough for the carrier's looks, which it times.
Clock::time_point CoarseNow() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return Clock::time_point(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
}

int MillisecondsSince(Clock::time_point then) {
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - then).count();
    return static_cast<int>(std::min<long long>(elapsed, INT_MAX));
}

[[noreturn]] void RefuseDevice(int error, const std::string& doing, const std::string& path) {
    throw SystemError(SystemError::Step::Open, doing, path, error);
}

[[noreturn]] void RefuseSpeed(long speed) {
    throw SystemError(SystemError::Step::Configure, "set the caller's line to " + std::to_string(speed) + " bps", "",
                      EINVAL);
}

int ConnectSocket(const std::string& path) {
    std::optional<sockaddr_un> address = UnixSocketAddress(path);
    if (!address) RefuseDevice(ENAMETOOLONG, "connect the caller's line", path);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) RefuseDevice(errno, "open the caller's line", path);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        int error = errno;
        ::close(fd);
        // Nobody listening: the device is there but not available.
        if (error == ECONNREFUSED) error = EBUSY;
        RefuseDevice(error, "connect the caller's line", path);
    }
    return fd;
}

tcflag_t DataBitsFlag(int dataBits) {
    switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
}

tcflag_t ParityFlags(Parity parity) {
    switch (parity) {
    case Parity::Even: return PARENB;
    case Parity::Odd: return PARENB | PARODD;
    case Parity::Mark: return PARENB | PARODD | CMSPAR;
    case Parity::Space: return PARENB | CMSPAR;
    default: return 0;
    }
}

// Raw 8-bit modes: every byte passes as it is, nothing echoes, no signal characters, no flow
// control, and opening and sending never wait on the modem's signals. A device with modem lines
// also gets the port-open text's speed and character framing; a pty or a terminal without modem
// lines carries bytes, and its speed is only recorded.
termios RawModes(termios modes, const PortSettings& settings, bool framing) {
    ::cfmakeraw(&modes);
    modes.c_iflag &= ~static_cast<tcflag_t>(IXOFF | IXANY | INPCK | IGNPAR);
    modes.c_cflag |= CLOCAL | CREAD;
    modes.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    modes.c_cc[VMIN] = 1;  // read() returns 0 only at a hang-up
    modes.c_cc[VTIME] = 0;
    if (!framing) return modes;
    modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    modes.c_cflag |= DataBitsFlag(settings.dataBits) | ParityFlags(settings.parity);
    if (settings.stopBits == 2) modes.c_cflag |= CSTOPB;
    if (settings.checkParity && settings.parity != Parity::None) modes.c_iflag |= INPCK | IGNPAR;
    ::cfsetispeed(&modes, settings.speedCode);
    ::cfsetospeed(&modes, settings.speedCode);
    return modes;
}

}  // namespace

std::unique_ptr<SerialLine> SerialLine::OpenDevice(const std::string& path, const PortSettings& settings,
                                                    LineTimings timings) {
    struct stat info {};
    int fd;
    if (::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
        fd = ConnectSocket(path);
    } else {
        fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) RefuseDevice(errno, "open the caller's line", path);
    }
    std::unique_ptr<SerialLine> line(new SerialLine(fd, fd, true, settings, timings));
    line->prepare();
    return line;
}

std::unique_ptr<SerialLine> SerialLine::OverDescriptors(int receive, int send, const PortSettings& settings,
                                                        LineTimings timings) {
    std::unique_ptr<SerialLine> line(new SerialLine(receive, send, false, settings, timings));
    line->prepare();
    return line;
}

SerialLine::SerialLine(int receive, int send, bool owned, const PortSettings& settings, LineTimings timings)
    : receive_(receive), send_(send), owned_(owned), settings_(settings), timings_(timings) {}

SerialLine::~SerialLine() {
    *alive_ = false;
    release();
}

std::vector<int> SerialLine::descriptors() const {
    if (send_ == receive_) return {receive_};
    return {receive_, send_};
}

// Everything is noted before anything is changed: the two descriptors of stdio often share one
// open file and one terminal, and what is put back must be what the door found.
void SerialLine::prepare() {
    for (int fd : descriptors()) {
        int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0) RefuseDevice(errno, "take the caller's line", "descriptor " + std::to_string(fd));
        flags_.push_back(FoundFlags{fd, flags});
        // A terminal is what gives its modes.
        FoundTerminal terminal{fd, {}};
        if (::tcgetattr(fd, &terminal.modes) == 0) terminals_.push_back(terminal);
    }
    for (const FoundFlags& found : flags_)
        if (!(found.flags & O_NONBLOCK) && ::fcntl(found.descriptor, F_SETFL, found.flags | O_NONBLOCK) != 0)
            RefuseDevice(errno, "take the caller's line", "descriptor " + std::to_string(found.descriptor));

    struct stat sent {};
    bool sentKnown = ::fstat(send_, &sent) == 0;
    struct stat received = sent;
    bool receivedKnown = send_ == receive_ ? sentKnown : ::fstat(receive_, &received) == 0;
    // A pseudo-terminal has no modem lines (it answers TIOCMGET with ENOTTY): it is not asked.
    bool pseudoTerminal = receivedKnown && S_ISCHR(received.st_mode) && IsPseudoTerminal(received.st_rdev);
    int bits = 0;
    modemLines_ = !terminals_.empty() && !pseudoTerminal && ::ioctl(receive_, TIOCMGET, &bits) == 0;
    // Should the door die of a signal, the line is put back as release() would put it.
    for (const FoundTerminal& terminal : terminals_) ArmTerminalRescue(terminal.descriptor, modesToPutBack(terminal));
    for (const FoundTerminal& terminal : terminals_) putInRawMode(terminal);
    if (modemLines_ && settings_.suppressRts) {
        int rts = TIOCM_RTS;
        ::ioctl(receive_, TIOCMBIC, &rts);
    }

    sendIsSocket_ = sentKnown && S_ISSOCK(sent.st_mode);
    oneFile_ = send_ == receive_ || (receivedKnown && sentKnown && received.st_dev == sent.st_dev &&
                                     received.st_ino == sent.st_ino && received.st_rdev == sent.st_rdev);
    if (receivedKnown) ClaimForCaller(received);
    if (send_ != receive_ && sentKnown) ClaimForCaller(sent);
    // Without modem lines, the first look for a hang-up is due a moment after the line is taken:
    // a line hung up already fails the first write, or shows in the door's first wait.
    if (!modemLines_) lookedAt_ = CoarseNow();
}

// A device the door opened has HUPCL cleared, so that closing it leaves DTR raised and the host
// keeps the call; stdio belongs to the host, and gets exactly what it had.
termios SerialLine::modesToPutBack(const FoundTerminal& terminal) const {
    termios modes = terminal.modes;
    if (owned_) modes.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
    return modes;
}

// A device the door opened runs at the port-open text's speed and framing. Standard input and
// output are the host's: a serial device there keeps the speed the host gave it.
void SerialLine::putInRawMode(const FoundTerminal& terminal) {
    bool framing = owned_ && modemLines_;
    // B0 would hang the line up: a speed no terminal device takes is refused before any change.
    if (framing && settings_.speedCode == B0)
        RefuseSpeed(settings_.speed);
    termios modes = RawModes(terminal.modes, settings_, framing);
    if (::tcsetattr(terminal.descriptor, TCSANOW, &modes) != 0) RefuseDevice(errno, "set the caller's line modes", "");
    if (!modemLines_) return;
    termios taken{};
    if (::tcgetattr(terminal.descriptor, &taken) != 0) RefuseDevice(errno, "set the caller's line modes", "");
    deviceSpeed_ = BitsPerSecond(::cfgetospeed(&taken));
    // tcsetattr() succeeds when any of the change was taken: the speed must have been.
    if (framing && ::cfgetospeed(&taken) != settings_.speedCode)
        RefuseSpeed(settings_.speed);
}

void SerialLine::write(std::string_view bytes) {
    if (released_) return;
    if (!settings_.lineFeedAfterReturn) {
        queued_.append(bytes);
    } else {
        for (char c : bytes) {
            queued_ += c;
            if (c == '\r') queued_ += '\n';
        }
    }
    if (queued_.size() >= kQueueLimit) flush();
}

long SerialLine::send(const char* bytes, std::size_t count) {
    // A socket whose reader has gone says EPIPE without raising SIGPIPE.
    if (sendIsSocket_) return ::send(send_, bytes, count, MSG_NOSIGNAL);
    return ::write(send_, bytes, count);
}

int SerialLine::stallLimitMs() const {
    if (deviceSpeed_ <= 0) return timings_.stallMs;
    return timings_.stallMs + static_cast<int>(kDeviceBufferBytes * kBitsPerCharacter * 1000 / deviceSpeed_);
}

int SerialLine::patienceLeftMs(Clock::time_point progress) const {
    int left = stallLimitMs() - MillisecondsSince(progress);
    if (ending_) left = std::min(left, timings_.endingStallMs - MillisecondsSince(std::max(endingSince_, lastSent_)));
    return left;
}

// A line that has taken nothing for its whole patience: the caller has gone, unless the call is
// ending anyway, when what is left is dropped and the call ends as it was ending.
void SerialLine::giveUpSending() {
    if (ending_) {
        dropping_ = true;
    } else {
        loseCaller();
    }
}

void SerialLine::markEnding() {
    if (ending_) return;
    ending_ = true;
    endingSince_ = Clock::now();
}

void SerialLine::flush() { sendQueued(inDoorsTurn_ ? Waiting::Not : Waiting::ServingTheDoor); }

void SerialLine::sendQueued(Waiting waiting) {
    if (queued_.empty()) return;
    std::size_t sent = 0;
    Clock::time_point progress = Clock::now();
    while (!hungUp_ && !released_ && !dropping_ && sent < queued_.size()) {
        long n = send(queued_.data() + sent, queued_.size() - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            progress = lastSent_ = Clock::now();
            everSent_ = true;
            continue;
        }
        if (n < 0 && errno == EINTR) {
            if (CallerGoneSignalled()) loseCaller();
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Within the door's turn of a wait already in progress: the rest waits there.
            if (waiting == Waiting::Not) {
                queued_.erase(0, sent);
                return;
            }
            int left = patienceLeftMs(progress);
            // A host that asks the door to end does not wait long for it: a stuck line is let go;
            // a caller signalled gone has nobody to send to.
            if (TerminationSignalled()) break;
            if (CallerGoneSignalled()) {
                loseCaller();
                break;
            }
            if (left <= 0) {
                giveUpSending();
                break;
            }
            if (waiting == Waiting::Patiently) {
                pollfd looks[2];
                nfds_t count = sendLooks(looks);
                if (::poll(looks, count, left) > 0 && !(looks[0].revents & POLLOUT) && sawHangUp(looks, count))
                    loseCaller();
                continue;
            }
            // What was sent leaves the queue first: the door's turn may queue more behind the rest.
            queued_.erase(0, sent);
            sent = 0;
            if (!waitServingTheDoor(left)) return;
            progress = std::max(progress, lastSent_);
            continue;
        }
        // EIO from a hung-up terminal, EPIPE or ECONNRESET from a pipe or socket nobody reads:
        // the caller has gone, and whatever was queued has nobody to go to.
        loseCaller();
    }
    queued_.clear();
}

// The looks of a wait for the line to take more: room to send, and the caller going on either
// descriptor, a socket's far side shutting its sending (POLLRDHUP) included, as at a prompt. The
// sending descriptor comes first.
nfds_t SerialLine::sendLooks(pollfd* looks) const {
    nfds_t count = 0;
    looks[count++] = pollfd{send_, static_cast<short>(POLLOUT | POLLRDHUP), 0};
    if (receive_ != send_) looks[count++] = pollfd{receive_, POLLRDHUP, 0};
    return count;
}

bool SerialLine::sawHangUp(const pollfd* looks, nfds_t count) {
    for (nfds_t i = 0; i < count; ++i)
        if (looks[i].revents & (POLLHUP | POLLERR | POLLNVAL | POLLRDHUP)) return true;
    return false;
}

// One turn of waiting for the line to take more, ended early by the console's keyboard or a
// signal, and then the door's turn unless the line has room again. False when the door's turn
// has closed the line: nothing of it may be touched any more.
bool SerialLine::waitServingTheDoor(int leftMs) {
    pollfd looks[4];
    nfds_t count = sendLooks(looks);
    nfds_t lineLooks = count;
    int console = outputWait_.descriptor ? outputWait_.descriptor() : -1;
    if (console >= 0) looks[count++] = pollfd{console, POLLIN, 0};
    // A signal that came just before the poll began wakes it all the same.
    if (SignalWakeDescriptor() >= 0) looks[count++] = pollfd{SignalWakeDescriptor(), POLLIN, 0};
    int ready = ::poll(looks, count, std::min(leftMs, kOutputTurnMs));
    ClearSignalWake();
    if (ready > 0 && (looks[0].revents & POLLOUT)) return true;
    if (sawHangUp(looks, lineLooks)) {
        loseCaller();
        return true;
    }
    if (!outputWait_.turn) return true;
    // The turn may end the call, which destroys this line and its copy of the turn.
    std::function<void()> turn = outputWait_.turn;
    std::shared_ptr<bool> alive = alive_;
    inDoorsTurn_ = true;
    try {
        turn();
    } catch (...) {
        if (*alive) inDoorsTurn_ = false;
        throw;
    }
    if (!*alive) return false;
    inDoorsTurn_ = false;
    return true;
}

void SerialLine::receive() {
    if (hungUp_ || released_) return;
    if (receivedHead_ > 0 && receivedHead_ * 2 >= received_.size()) {
        received_.erase(0, receivedHead_);
        receivedHead_ = 0;
    }
    char buffer[4096];
    for (;;) {
        std::size_t room = std::min(sizeof buffer, kReceiveLimit - (received_.size() - receivedHead_));
        if (room == 0) return;
        long n = ::read(receive_, buffer, room);
        if (n > 0) {
            received_.append(buffer, static_cast<std::size_t>(n));
            // Less than there was room for: the kernel holds nothing more for now.
            if (static_cast<std::size_t>(n) < room) {
                mayHaveInput_ = false;
                return;
            }
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            mayHaveInput_ = false;
            return;
        } else {
            // End of file (the far side closed, or a terminal hung up) or an I/O error.
            loseCaller();
            return;
        }
    }
}

// With nothing in the buffer and nothing in the kernel when the line last knew, bytes that came
// since are the door's wait's to see; a look now and then finds them for a caller that does not
// tell the line what its wait saw.
int SerialLine::waiting() {
    if (receivedHead_ == received_.size()) {
        if (mayHaveInput_) receive();
        else if (lookDue()) noticeHangUp();
    }
    return static_cast<int>(std::min<std::size_t>(received_.size() - receivedHead_, INT_MAX));
}

std::uint8_t SerialLine::readOne() {
    if (receivedHead_ == received_.size() && mayHaveInput_) receive();
    if (receivedHead_ == received_.size()) return 0;
    return static_cast<std::uint8_t>(received_[receivedHead_++]);
}

bool SerialLine::lookDue() const { return CoarseNow() - lookedAt_ >= std::chrono::milliseconds(kCarrierLookMs); }

void SerialLine::noteWait(Readiness seen) {
    if (hungUp_ || released_) return;
    if (seen.hungUp) {
        loseCaller();
        return;
    }
    mayHaveInput_ = seen.readable;
    // The wait saw the receiving descriptor not hung up; a modem's carrier-detect line it cannot see.
    if (oneFile_ && !modemLines_) lookedAt_ = CoarseNow();
}

// A hang-up shows as POLLHUP or POLLERR (a pty whose master closed, a pipe), POLLRDHUP (a socket
// whose far side shut down) or, after the bytes still on the way, as the end of the file.
// One poll looks at every descriptor; the line is read only when it has something (bytes, or
// the end of the file), and what the poll saw counts as the line's last look.
bool SerialLine::noticeHangUp() {
    pollfd looks[2];
    nfds_t count = 0;
    for (int fd : descriptors()) looks[count++] = pollfd{fd, POLLIN | POLLRDHUP, 0};
    int ready = ::poll(looks, count, 0);
    if (ready < 0) return hungUp_;  // a signal: the next look tells
    lookedAt_ = CoarseNow();
    mayHaveInput_ = (looks[0].revents & (POLLIN | POLLHUP)) != 0;
    if (mayHaveInput_) receive();
    for (nfds_t i = 0; i < count; ++i)
        if (looks[i].revents & (POLLHUP | POLLERR | POLLRDHUP | POLLNVAL)) loseCaller();
    return hungUp_;
}

// A signal, a failed read or write and the door's wait tell the line of a hang-up as it happens;
// the descriptors are looked at only when the last look is a moment old.
bool SerialLine::carrierDetected() {
    if (released_) return false;
    if (CallerGoneSignalled()) loseCaller();
    if (hungUp_) return false;
    if (!lookDue()) return carrier_;
    if (noticeHangUp()) return false;
    if (!modemLines_) return true;
    int bits = 0;
    if (::ioctl(receive_, TIOCMGET, &bits) != 0) {
        if (errno == EIO) loseCaller();
        carrier_ = false;
    } else {
        carrier_ = (bits & TIOCM_CAR) != 0;
    }
    return carrier_;
}

// DTR is what tells a modem that the computer still wants the call.
void SerialLine::raiseDtr() {
    if (!modemLines_ || hungUp_ || released_) return;
    int dtr = TIOCM_DTR;
    // A device that refuses has gone away; the carrier test tells the door so.
    ::ioctl(receive_, TIOCMBIS, &dtr);
}

// Waits until the device has sent what the kernel holds for it, as long as it makes progress.
// A pty holds nothing: its bytes are with the far side at once.
void SerialLine::waitUntilSent() {
    if (terminals_.empty() || hungUp_ || dropping_) return;
    int limit = ending_ ? std::min(stallLimitMs(), timings_.endingStallMs) : stallLimitMs();
    int pending = 0;
    int before = INT_MAX;
    Clock::time_point progress = Clock::now();
    while (::ioctl(send_, TIOCOUTQ, &pending) == 0 && pending > 0) {
        if (pending < before) progress = Clock::now();
        before = pending;
        if (MillisecondsSince(progress) > limit || CallerGoneSignalled() || TerminationSignalled()) return;
        long bitsPerSecond = std::max(deviceSpeed_, 50L);
        int sendingMs = static_cast<int>(std::min<long>(pending * kBitsPerCharacter * 1000 / bitsPerSecond, 1000));
        ::poll(nullptr, 0, std::max(sendingMs, 10));
    }
}

void SerialLine::drain() {
    sendQueued(Waiting::Patiently);
    waitUntilSent();
}

// Nothing tells the door that the far side of a pty or a socket has read its last bytes, and some
// hosts stop reading the moment the door exits: the caller gets a moment, ended early by a hang-up.
void SerialLine::waitForLastOutputRead() {
    if (!everSent_ || hungUp_ || dropping_ || CallerGoneSignalled() || TerminationSignalled()) return;
    for (;;) {
        int left = timings_.lastOutputWaitMs - MillisecondsSince(lastSent_);
        if (left <= 0) return;
        pollfd p{receive_, POLLRDHUP, 0};
        int ready = ::poll(&p, 1, left);
        if (ready > 0) return;
        if (ready < 0 && errno == EINTR && (CallerGoneSignalled() || TerminationSignalled())) return;
        if (ready < 0 && errno != EINTR) return;
    }
}

void SerialLine::close() {
    if (released_) return;
    drain();
    waitForLastOutputRead();
    raiseDtr();
    release();
}

int SerialLine::waitDescriptor() const { return hungUp_ || released_ ? -1 : receive_; }

int SerialLine::carrierPollMs() const {
    // Once the line has hung up, its descriptor would wake every wait at once: it is left out, and
    // the door looks again at the carrier soon.
    if (modemLines_ || hungUp_) return kCarrierPollMs;
    return -1;
}

// Puts back the modes and flags found, in the reverse order of their taking.
void SerialLine::release() {
    if (released_) return;
    released_ = true;
    // A terminal that has hung up takes no modes any more (every call on it fails with EIO): the
    // host gets a fresh one with the next call.
    for (auto it = terminals_.rbegin(); it != terminals_.rend(); ++it) {
        termios modes = modesToPutBack(*it);
        if (!hungUp_) ::tcsetattr(it->descriptor, TCSANOW, &modes);
        DisarmTerminalRescue(it->descriptor);
    }
    // Flags belong to the open file: one the door opened itself goes with its close, and one the
    // host handed over gets them back.
    if (owned_) {
        for (int fd : descriptors()) ::close(fd);
    } else {
        for (auto it = flags_.rbegin(); it != flags_.rend(); ++it) ::fcntl(it->descriptor, F_SETFL, it->flags);
    }
    ReleaseCallerClaims();
    queued_.clear();
}

}  // namespace platform
