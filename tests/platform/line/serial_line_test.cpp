// The caller's line on real ptys, pipes and sockets: what reaches the caller, what the door
// reads, how a hang-up shows, and what the line leaves behind.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/system/signals.h"
#include "platform/system/waiter.h"
#include "platform/line/serial_line.h"
#include "platform/factories.h"
#include "core/run_time_error.h"
#include "startup/port_open_text.h"

namespace {

using platform::LineTimings;
using platform::SerialLine;
using Clock = std::chrono::steady_clock;

constexpr LineTimings kQuick{0, 200};
// How long a test waits for what is to come: far above the moment it takes on an idle machine, so
// that a loaded one passes too.
constexpr int kPatienceMs = 30000;
// How soon what the line does at once must have happened, where the tests tell it from a wait of
// kPatienceMs.
constexpr long kPromptlyMs = 10000;

platform::PortSettings Settings(const char* text = "COM1:2400,N,8,1,CS,DS,CD") {
    return startup::ReadPortOpenText(text);
}

// A unix socket bound at the path, not listening yet; -1 when it cannot be made.
int BoundUnixSocket(const std::string& path) {
    int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Whatever arrives on fd within timeoutMs, in one read.
std::string ReadOnce(int fd, int timeoutMs = kPatienceMs) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return "";
    char buffer[65536];
    long n = ::read(fd, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
}

// Waits until the carrier test says the caller has gone: the milliseconds it took, or -1.
long CarrierLostAfter(SerialLine& line) {
    auto start = Clock::now();
    while (line.carrierDetected()) {
        if (MillisecondsSince(start) >= kPatienceMs) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return MillisecondsSince(start);
}

// The door's one wait on the line's descriptor, and the line told what it saw.
void WaitAsTheDoorDoes(SerialLine& line, int timeoutMs) {
    int descriptor = line.waitDescriptor();
    platform::Sightings seen = platform::PollWaiter().wait(std::span(&descriptor, 1), timeoutMs);
    ASSERT_TRUE(seen.known);
    line.noteWait(seen.of(0));
}

// Waits until the line has at least count received characters, or the patience is over. Its waits
// do not tell the line what they saw: the line finds the bytes by itself.
int WaitFor(SerialLine& line, int count) {
    auto start = Clock::now();
    while (line.waiting() < count && MillisecondsSince(start) < kPatienceMs) {
        pollfd p{line.waitDescriptor(), POLLIN, 0};
        ::poll(&p, 1, 50);
    }
    return line.waiting();
}

termios ModesOf(int fd) {
    termios modes{};
    EXPECT_EQ(::tcgetattr(fd, &modes), 0);
    return modes;
}

bool SameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// A pty as a BBS host hands it over: cooked, echoing, HUPCL set.
class PtyLine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        termios modes = ModesOf(slave);
        modes.c_cflag |= HUPCL;
        modes.c_lflag |= ICANON | ECHO;
        modes.c_oflag |= OPOST | ONLCR;
        modes.c_iflag |= ICRNL;
        ASSERT_EQ(::tcsetattr(slave, TCSANOW, &modes), 0);
        found = ModesOf(slave);
        path = ::ttyname(slave);
    }
    void TearDown() override {
        if (master >= 0) ::close(master);
        ::close(slave);
    }
    void hangUp() {
        ::close(master);
        master = -1;
    }

    int master = -1;
    int slave = -1;
    termios found{};
    std::string path;
};

TEST_F(PtyLine, BytesGoOutInOrderOneWritePerFlush) {
    auto line = SerialLine::OpenDevice(path, Settings(), kQuick);
    line->write("Hello, ");
    line->write("caller\r\n");
    EXPECT_EQ(ReadOnce(master, 50), "");  // queued, not sent
    line->flush();
    EXPECT_EQ(ReadOnce(master), "Hello, caller\r\n");
    line->write("second");
    line->flush();
    line->flush();
    EXPECT_EQ(ReadOnce(master), "second");
}

TEST_F(PtyLine, AModemRateNoTerminalDeviceTakesIsOnlyRecordedOnAPty) {
    auto line = SerialLine::OpenDevice(path, Settings("COM1:14400,N,8,1,CS,DS,CD"), kQuick);
    line->write("ok");
    line->flush();
    EXPECT_EQ(ReadOnce(master), "ok");
}

TEST_F(PtyLine, RawEightBitsBothWaysWithoutEcho) {
    auto line = SerialLine::OpenDevice(path, Settings(), kQuick);
    const std::string sent = std::string("a\rb\n\x1B[31m") + "\x80\xC4\xDB\xFF" + std::string(1, '\0') + "\x03";
    ASSERT_EQ(::write(master, sent.data(), sent.size()), static_cast<long>(sent.size()));
    ASSERT_EQ(WaitFor(*line, static_cast<int>(sent.size())), static_cast<int>(sent.size()));
    std::string got;
    while (line->waiting() > 0) got += static_cast<char>(line->readOne());
    EXPECT_EQ(got, sent);  // CR stays CR, Ctrl-C is a byte, bytes above 127 intact
    EXPECT_EQ(ReadOnce(master, 50), "");  // nothing echoed

    line->write("\r\n\xB3\xFE");
    line->flush();
    EXPECT_EQ(ReadOnce(master), "\r\n\xB3\xFE");  // no LF becomes CR LF

    termios raw = ModesOf(master);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON | IXOFF | ISTRIP), 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    EXPECT_EQ(raw.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(raw.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    EXPECT_EQ(raw.c_cflag & CRTSCTS, 0u);
}

TEST_F(PtyLine, WaitingCountsWithoutBlockingAndReadOneTakesInOrder) {
    auto line = SerialLine::OpenDevice(path, Settings(), kQuick);
    EXPECT_EQ(line->waiting(), 0);  // returns at once with nothing there
    ASSERT_EQ(::write(master, "xyz", 3), 3);
    ASSERT_EQ(WaitFor(*line, 3), 3);
    EXPECT_EQ(line->readOne(), 'x');
    EXPECT_EQ(line->waiting(), 2);
    EXPECT_EQ(line->readOne(), 'y');
    EXPECT_EQ(line->readOne(), 'z');
    EXPECT_EQ(line->waiting(), 0);
}

TEST_F(PtyLine, ALargeOutputArrivesWholeThroughAFullPty) {
    auto line = SerialLine::OpenDevice(path, Settings(), LineTimings{0, kPatienceMs});
    std::string sent;
    for (int i = 0; i < 300000; ++i) sent += static_cast<char>(i * 7 % 251);
    std::string got;
    std::thread caller([&] {
        while (got.size() < sent.size()) {
            std::string part = ReadOnce(master);
            if (part.empty()) return;
            got += part;
        }
    });
    for (std::size_t at = 0; at < sent.size(); at += 1000) line->write(std::string_view(sent).substr(at, 1000));
    line->flush();
    caller.join();
    EXPECT_TRUE(got == sent) << got.size() << " of " << sent.size() << " bytes arrived";
    EXPECT_TRUE(line->carrierDetected());
}

TEST_F(PtyLine, ALineNobodyReadsCountsAsAHangUpAfterTheStall) {
    auto line = SerialLine::OpenDevice(path, Settings(), LineTimings{0, 200});
    auto start = Clock::now();
    line->write(std::string(1 << 20, 'x'));
    line->flush();
    EXPECT_LT(MillisecondsSince(start), kPromptlyMs);
    EXPECT_EQ(line->carrierDetected(), false);
}

TEST_F(PtyLine, CarrierIsTheFarSideNotHavingHungUp) {
    auto line = SerialLine::OpenDevice(path, Settings(), kQuick);
    EXPECT_FALSE(line->hasModemLines());
    EXPECT_EQ(line->carrierPollMs(), -1);  // a hang-up wakes the wait by itself
    EXPECT_NE(line->waitDescriptor(), -1);
    EXPECT_TRUE(line->carrierDetected());
    EXPECT_TRUE(line->carrierDetected());

    // Nothing tells the line: its own look finds the hang-up, at once.
    hangUp();
    long tookMs = CarrierLostAfter(*line);
    EXPECT_GE(tookMs, 0) << "the hang-up was never seen";
    EXPECT_LT(tookMs, kPromptlyMs);
    EXPECT_EQ(line->carrierDetected(), false);
    // No longer a descriptor that would wake every wait at once; the carrier is looked at instead.
    EXPECT_EQ(line->waitDescriptor(), -1);
    EXPECT_EQ(line->carrierPollMs(), 1000);
    line->write("gone");
    line->flush();  // no exception, no signal
    line->close();
}

TEST_F(PtyLine, AHangUpWakesTheWait) {
    auto line = SerialLine::OpenDevice(path, Settings(), kQuick);
    platform::PollWaiter waiter;
    hangUp();
    auto start = Clock::now();
    platform::Sightings seen = waiter.wait(std::vector<int>{-1, line->waitDescriptor()}, kPatienceMs);
    EXPECT_LT(MillisecondsSince(start), kPromptlyMs);
    ASSERT_TRUE(seen.known);
    EXPECT_FALSE(seen.of(0).readable || seen.of(0).hungUp);  // left out of the wait
    EXPECT_TRUE(seen.of(1).hungUp);
}

// The door's wait tells the line what it saw: the bytes it woke for are there at once, and so is a
// hang-up, with no look of the line's own in between.
TEST_F(PtyLine, WhatTheDoorsWaitSawIsTheLinesAtOnce) {
    auto line = SerialLine::OpenDevice(path, Settings(), kQuick);
    for (const char* keys : {"k", "ey", "s\r"}) {
        EXPECT_EQ(line->waiting(), 0);
        ASSERT_EQ(::write(master, keys, std::strlen(keys)), static_cast<long>(std::strlen(keys)));
        WaitAsTheDoorDoes(*line, 1000);
        ASSERT_EQ(line->waiting(), static_cast<int>(std::strlen(keys)));
        for (const char* c = keys; *c; ++c) EXPECT_EQ(line->readOne(), static_cast<std::uint8_t>(*c));
        EXPECT_TRUE(line->carrierDetected());
    }
    hangUp();
    WaitAsTheDoorDoes(*line, 1000);
    EXPECT_FALSE(line->carrierDetected());
    EXPECT_EQ(line->waitDescriptor(), -1);
}

// A caller who sends faster than the door takes it: everything arrives, in order, a character at a
// time, however the reads of the kernel's buffer fall.
TEST_F(PtyLine, AFloodOfInputArrivesWholeAndInOrder) {
    auto line = SerialLine::OpenDevice(path, Settings(), kQuick);
    std::string sent;
    for (int i = 0; i < 50000; ++i) sent += static_cast<char>('a' + i % 26);
    std::thread caller([&] {
        for (std::size_t at = 0; at < sent.size();) {
            long n = ::write(master, sent.data() + at, std::min<std::size_t>(sent.size() - at, 3000));
            if (n <= 0) return;
            at += static_cast<std::size_t>(n);
        }
    });
    std::string got;
    auto start = Clock::now();
    while (got.size() < sent.size() && MillisecondsSince(start) < kPatienceMs) {
        if (line->waiting() > 0) {
            got += static_cast<char>(line->readOne());
            continue;
        }
        WaitAsTheDoorDoes(*line, 100);
    }
    caller.join();
    EXPECT_TRUE(got == sent) << got.size() << " of " << sent.size() << " bytes arrived";
}

TEST_F(PtyLine, CloseClearsHupclAndPutsBackTheModesFound) {
    auto line = SerialLine::OpenDevice(path, Settings(), kQuick);
    EXPECT_FALSE(SameModes(ModesOf(master), found));
    line->write("bye\r\n");
    line->close();
    EXPECT_EQ(ReadOnce(master), "bye\r\n");
    termios after = ModesOf(master);
    EXPECT_EQ(after.c_cflag & HUPCL, 0u);
    after.c_cflag |= HUPCL;
    EXPECT_TRUE(SameModes(after, found));
    line->close();  // a second close does nothing
}

TEST_F(PtyLine, DestroyingAnOpenLinePutsBackTheModes) {
    int flags = ::fcntl(slave, F_GETFL);
    {
        auto line = SerialLine::OverDescriptors(slave, slave, Settings(), kQuick);
        EXPECT_NE(::fcntl(slave, F_GETFL), flags);
    }
    EXPECT_TRUE(SameModes(ModesOf(slave), found));
    EXPECT_EQ(::fcntl(slave, F_GETFL), flags);
}

TEST_F(PtyLine, StdioIsPutInRawModeAndGivenBackExactly) {
    // The host's pty on standard input and output: two descriptors of one open file.
    int out = ::dup(slave);
    int flags = ::fcntl(slave, F_GETFL);
    auto line = SerialLine::OverDescriptors(slave, out, Settings("COM2:9600,E,7,1,CS,DS,CD"), kQuick);
    termios raw = ModesOf(slave);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(raw.c_cflag & (CSIZE | PARENB), static_cast<tcflag_t>(CS8));  // a pty carries bytes
    EXPECT_EQ(::cfgetospeed(&raw), ::cfgetospeed(&found));  // the speed is only recorded
    EXPECT_EQ(line->settings().speed, 9600);
    ASSERT_EQ(::write(master, "k\r", 2), 2);
    ASSERT_EQ(WaitFor(*line, 2), 2);
    EXPECT_EQ(line->readOne(), 'k');
    EXPECT_EQ(line->readOne(), '\r');
    line->write("ok\r\n");
    line->close();
    EXPECT_EQ(ReadOnce(master), "ok\r\n");
    EXPECT_TRUE(SameModes(ModesOf(slave), found));  // HUPCL too: the host's pty, not the door's
    EXPECT_EQ(::fcntl(slave, F_GETFL), flags);
    EXPECT_EQ(::fcntl(out, F_GETFD), 0);  // not closed: stdio stays the host's
    ::close(out);
}

TEST_F(PtyLine, CloseGivesTheCallerTimeToReadTheLastOutput) {
    auto line = SerialLine::OpenDevice(path, Settings(), LineTimings{300, 200});
    line->write("last words");
    auto start = Clock::now();
    line->close();
    EXPECT_GE(MillisecondsSince(start), 250);
    EXPECT_EQ(ReadOnce(master), "last words");
}

TEST_F(PtyLine, CloseDoesNotWaitWithoutOutputOrWithoutCaller) {
    auto silent = SerialLine::OpenDevice(path, Settings(), LineTimings{kPatienceMs, 200});
    auto start = Clock::now();
    silent->close();
    EXPECT_LT(MillisecondsSince(start), kPromptlyMs);

    auto line = SerialLine::OpenDevice(path, Settings(), LineTimings{kPatienceMs, 200});
    line->write("goodbye");
    line->flush();
    EXPECT_EQ(ReadOnce(master), "goodbye");
    std::thread caller([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        hangUp();
    });
    start = Clock::now();
    line->close();  // the caller hangs up during the wait: it ends there
    caller.join();
    EXPECT_LT(MillisecondsSince(start), kPromptlyMs);
}

TEST_F(PtyLine, TheLfOptionSendsALineFeedAfterEveryReturn) {
    auto line = SerialLine::OpenDevice(path, Settings("COM1:2400,N,8,1,LF"), kQuick);
    line->write("a\rb\r");
    line->flush();
    EXPECT_EQ(ReadOnce(master), "a\r\nb\r\n");
}

TEST_F(PtyLine, TheFactoryOpensTheDeviceThePortNameNames) {
    ::setenv("NORVIKA_COM2", path.c_str(), 1);
    auto lines = platform::MakeLineOpener();
    auto line = lines->open(Settings("COM2:2400,N,8,1,CS,DS,CD"));
    ::unsetenv("NORVIKA_COM2");
    line->write("through COM2\r");
    line->flush();
    EXPECT_EQ(ReadOnce(master), "through COM2\r");
    hangUp();
    line->close();
}

// A child with the pty on its standard input and output, as a Linux BBS host starts a door.
TEST_F(PtyLine, TheFactoryTakesStdioWhenThePortNamesIt) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(master);  // the host's side stays with the host
        ::dup2(slave, STDIN_FILENO);
        ::dup2(slave, STDOUT_FILENO);
        ::setenv("NORVIKA_COM1", "stdio", 1);
        auto line = platform::MakeLineOpener()->open(Settings("COM1:2400,N,8,1,CS,DS,CD"));
        termios modes{};
        ::tcgetattr(STDIN_FILENO, &modes);
        line->write((modes.c_lflag & (ICANON | ECHO)) == 0 ? "raw\r" : "cooked\r");
        line->flush();
        char reply = 0;
        // Waited for as the door waits: the line is told what the wait saw.
        while (line->waiting() == 0 && (line->carrierDetected())) {
            pollfd p{line->waitDescriptor(), POLLIN, 0};
            ::poll(&p, 1, 1000);
            line->noteWait(platform::Readiness{(p.revents & POLLIN) != 0, (p.revents & (POLLHUP | POLLERR)) != 0});
        }
        if (line->waiting() > 0) reply = static_cast<char>(line->readOne());
        line->write(reply == 'y' ? "taken\r" : "none\r");
        line->flush();
        line->close();  // the caller hung up: no wait
        ::_exit(reply == 'y' ? 0 : 1);
    }
    EXPECT_EQ(ReadOnce(master), "raw\r");
    ASSERT_EQ(::write(master, "y", 1), 1);
    // The caller hangs up once the door has taken the answer.
    EXPECT_EQ(ReadOnce(master), "taken\r");
    hangUp();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(SerialLineDevice, ADeviceThatCannotBeOpenedIsARunTimeError) {
    auto numberFor = [](const std::string& path) {
        try {
            SerialLine::OpenDevice(path, Settings(), kQuick);
        } catch (const platform::SystemError& error) {
            return core::FailureNumberFor(error);
        }
        return 0;
    };
    EXPECT_EQ(numberFor("/dev/no-such-serial-port"), core::kFileNotFound);
    EXPECT_EQ(numberFor("/no-such-directory/ttyS0"), core::kFileNotFound);

    std::filesystem::path directory = std::filesystem::temp_directory_path() /
                                      ("serial-line-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    std::string socketPath = (directory / "caller").string();
    int listener = BoundUnixSocket(socketPath);
    ASSERT_GE(listener, 0);
    ::close(listener);  // bound, nobody listening
    EXPECT_EQ(numberFor(socketPath), core::kDeviceUnavailable);

    if (::geteuid() != 0) {  // root opens anything
        std::string locked = (directory / "locked").string();
        ::close(::open(locked.c_str(), O_CREAT | O_WRONLY, 0000));
        EXPECT_EQ(numberFor(locked), core::kPermissionDenied);
    }
    std::filesystem::remove_all(directory);
}

TEST(SerialLineSocket, AUnixSocketCarriesTheCallUntilItsFarSideCloses) {
    std::filesystem::path directory = std::filesystem::temp_directory_path() /
                                      ("serial-socket-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    std::string socketPath = (directory / "caller").string();
    int listener = BoundUnixSocket(socketPath);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(::listen(listener, 1), 0);

    // Without the door's signal handlers: a write to a socket nobody reads must not raise SIGPIPE.
    EXPECT_EXIT(
        {
            auto line = SerialLine::OpenDevice(socketPath, Settings(), kQuick);
            int far = ::accept(listener, nullptr, nullptr);
            line->write("hi");
            line->flush();
            if (ReadOnce(far) != "hi") ::_exit(2);
            ::write(far, "\xE9", 1);
            if (WaitFor(*line, 1) != 1 || line->readOne() != 0xE9) ::_exit(3);
            if (!(line->carrierDetected())) ::_exit(4);
            ::close(far);
            line->write(std::string(100000, 'x'));
            line->flush();
            line->write("again");
            line->flush();
            if (line->carrierDetected()) ::_exit(5);
            line->close();
            ::_exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    ::close(listener);
    std::filesystem::remove_all(directory);
}

TEST(SerialLineSignals, SigpipeOnAStdioPipeLosesTheCallerWithoutKillingTheDoor) {
    EXPECT_EXIT(
        {
            platform::InstallSignalHandlers();
            int in[2];
            int out[2];
            if (::pipe(in) != 0 || ::pipe(out) != 0) ::_exit(2);
            ::close(out[0]);  // the host stopped reading
            auto line = SerialLine::OverDescriptors(in[0], out[1], Settings(), kQuick);
            line->write("lost");
            line->flush();
            if (line->carrierDetected()) ::_exit(3);
            line->close();
            ::_exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SerialLineSignals, SighupMeansTheCarrierIsLost) {
    EXPECT_EXIT(
        {
            platform::InstallSignalHandlers();
            int master = -1;
            int slave = -1;
            if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) ::_exit(2);
            auto line = SerialLine::OverDescriptors(slave, slave, Settings(), kQuick);
            if (!(line->carrierDetected())) ::_exit(3);
            ::raise(SIGHUP);
            if (line->carrierDetected()) ::_exit(4);
            ::_exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The host sends SIGTERM a moment from now.
void TerminateSoon() {
    pid_t door = ::getpid();
    if (::fork() == 0) {
        ::usleep(100000);
        ::kill(door, SIGTERM);
        ::_exit(0);
    }
}

TEST(SerialLineSignals, SigtermLetsGoOfALineNobodyReads) {
    EXPECT_EXIT(
        {
            platform::InstallSignalHandlers();
            int master = -1;
            int slave = -1;
            if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) ::_exit(2);
            auto line = SerialLine::OverDescriptors(slave, slave, Settings(), LineTimings{kPatienceMs, kPatienceMs});
            TerminateSoon();
            auto start = Clock::now();
            line->write(std::string(1 << 20, 'x'));
            line->flush();
            line->close();
            ::_exit(MillisecondsSince(start) < kPromptlyMs ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SerialLineSignals, SigtermEndsTheWaitAndAsksTheDoorToEnd) {
    EXPECT_EXIT(
        {
            platform::InstallSignalHandlers();
            platform::PollWaiter waiter;
            if (waiter.terminationRequested()) ::_exit(2);
            TerminateSoon();
            auto start = Clock::now();
            waiter.wait({}, kPatienceMs);
            if (MillisecondsSince(start) > kPromptlyMs) ::_exit(3);
            if (!waiter.terminationRequested()) ::_exit(4);
            ::_exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
