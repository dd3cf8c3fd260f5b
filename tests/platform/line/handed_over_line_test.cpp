// The lines a host hands over by descriptor: a socket is a telnet connection, a terminal a serial
// line, anything else is refused; what the door inherited and does not use is closed; and the
// caller's character set.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/system/inherited_descriptors.h"
#include "platform/system/system_error.h"
#include "platform/factories.h"
#include "core/run_time_error.h"
#include "startup/port_open_text.h"

namespace {

using Clock = std::chrono::steady_clock;

platform::PortSettings Settings() { return startup::ReadPortOpenText("COM1:38400,N,8,1,CS,DS,CD"); }

// How long a test waits for what is to come: far above the moment it takes on an idle machine.
constexpr int kPatienceMs = 30000;

// Whatever arrives on fd within timeoutMs, in one read.
std::string ReadOnce(int fd, int timeoutMs = kPatienceMs) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return "";
    char buffer[65536];
    long n = ::read(fd, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
}

void Send(int fd, const std::string& bytes) { ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), long(bytes.size())); }

// What the line reads within the patience, once `count` characters are there.
std::string ReadLine(platform::CallerLine& line, std::size_t count) {
    std::string got;
    auto start = Clock::now();
    while (got.size() < count && Clock::now() - start < std::chrono::milliseconds(kPatienceMs)) {
        while (line.waiting() > 0) got += static_cast<char>(line.readOne());
        if (got.size() >= count) break;
        pollfd p{line.waitDescriptor(), POLLIN, 0};
        ::poll(&p, 1, 20);
    }
    return got;
}

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) >= 0; }

// A variable set for the life of the object, and put back after it.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A host's connection to its caller: the door's end is handed over, the test is the client.
class HandedOverSocket : public ::testing::Test {
protected:
    void SetUp() override {
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        door = ends[0];
        caller = ends[1];
        opener = platform::MakeLineOpener();  // the door inherits `door`
    }
    void TearDown() override {
        line.reset();
        if (caller >= 0) ::close(caller);
        if (IsOpen(door)) ::close(door);
    }
    void open() {
        line = opener->openHandedOver(door, Settings());
        ASSERT_NE(line, nullptr);
    }

    int door = -1;
    int caller = -1;
    ScopedVariable plainCharset{"NORVIKA_CALLER_CHARSET", nullptr};
    std::unique_ptr<platform::LineOpener> opener;
    std::unique_ptr<platform::CallerLine> line;
};

TEST_F(HandedOverSocket, IsATelnetConnection255DoubledAndNegotiationNeverRead) {
    open();
    line->write("box \xcd\xff end\r\n");
    line->flush();
    EXPECT_EQ(ReadOnce(caller), "box \xcd\xff\xff end\r\n");

    // The caller types "Ann", its client asks about the window size and its terminal type mid-way,
    // and Enter comes as CR NUL.
    Send(caller, std::string("An\xff\xfb\x1f\xff\xfa\x18\x01\xff\xf0n\xff\xff\r", 15) + std::string(1, '\0'));
    EXPECT_EQ(ReadLine(*line, 5), "Ann\xff\r");
    EXPECT_EQ(line->waiting(), 0);
    // The refusal goes out with the door's next output.
    line->write("ok");
    line->flush();
    EXPECT_EQ(ReadOnce(caller), "\xff\xfe\x1fok");
}

TEST_F(HandedOverSocket, OnlyNegotiationIsNothingToReadAndNoWait) {
    open();
    Send(caller, "\xff\xfd\x06\xff\xfb\x18");
    ASSERT_EQ(ReadOnce(caller, 50), "");  // nothing is answered before the door sends
    pollfd p{line->waitDescriptor(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, kPatienceMs), 1);
    EXPECT_EQ(line->waiting(), 0);
    EXPECT_EQ(::poll(&p, 1, 0), 0);  // all of it taken: the next wait blocks
    line->flush();
    EXPECT_EQ(ReadOnce(caller), "\xff\xfc\x06\xff\xfe\x18");
}

// The door's wait tells the line what it saw; through the telnet and the character-set layers too,
// or a key is read only when the line next looks of itself.
TEST_F(HandedOverSocket, WhatTheWaitSawReachesTheLineUnderEveryLayer) {
    for (const char* charset : {"cp437", "utf-8"}) {
        SCOPED_TRACE(charset);
        ScopedVariable set{"NORVIKA_CALLER_CHARSET", charset};
        open();
        EXPECT_EQ(line->waiting(), 0);  // nothing yet: the line counts itself read to the end
        EXPECT_TRUE(line->carrierDetected());  // it has just looked: it does not look again soon
        Send(caller, "k");
        pollfd p{line->waitDescriptor(), POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, kPatienceMs), 1);
        line->noteWait(platform::Readiness{true, false});
        EXPECT_EQ(line->waiting(), 1);
        EXPECT_EQ(line->readOne(), 'k');
        line.reset();
    }
}

TEST_F(HandedOverSocket, TheFarSideClosingIsTheCarrierLost) {
    open();
    EXPECT_TRUE(line->carrierDetected());
    Send(caller, "\xff\xfa\x18");  // cut inside a sub-negotiation
    ::close(caller);
    caller = -1;
    auto start = Clock::now();
    while (line->carrierDetected() && Clock::now() - start < std::chrono::milliseconds(kPatienceMs)) ::poll(nullptr, 0, 10);
    EXPECT_FALSE(line->carrierDetected());
    EXPECT_EQ(line->waiting(), 0);
}

TEST_F(HandedOverSocket, ClosingTheLineLeavesTheHostsDescriptorOpen) {
    open();
    line->write("bye");
    ::shutdown(caller, SHUT_WR);  // the caller is leaving too: the door does not wait for it to read
    line->close();
    line.reset();
    EXPECT_TRUE(IsOpen(door));
    EXPECT_EQ(ReadOnce(caller), "bye");
}

TEST_F(HandedOverSocket, UnderUtf8TheDoorsCodePageGoesOutAsUtf8AndComesBackAsItsBytes) {
    ScopedVariable utf8{"NORVIKA_CALLER_CHARSET", "UTF-8"};
    open();
    line->write("\xc9\xcd\xbb \xff");
    line->flush();
    EXPECT_EQ(ReadOnce(caller), "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 \xc2\xa0");
    Send(caller, "\xc3\xa9t\xc3\xa9\xff\xff\r\n");  // "été", then 255 in telnet: no UTF-8, dropped
    EXPECT_EQ(ReadLine(*line, 4), "\x82t\x82\r");
}

TEST_F(HandedOverSocket, ACharacterSetTheDoorDoesNotKnowIsRefused) {
    ScopedVariable latin{"NORVIKA_CALLER_CHARSET", "latin1"};
    try {
        opener->openHandedOver(door, Settings());
        FAIL() << "a character set the door does not know was taken";
    } catch (const platform::SystemError& error) {
        EXPECT_EQ(core::FailureNumberFor(error), core::kBadPortSettings);
    }
}

TEST(HandedOverTerminal, IsASerialLineThatSendsBytesAsTheyAre) {
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    ScopedVariable plain{"NORVIKA_CALLER_CHARSET", nullptr};
    auto opener = platform::MakeLineOpener();
    {
        auto line = opener->openHandedOver(slave, Settings());
        ASSERT_NE(line, nullptr);
        line->write("\xff\r\n");
        line->flush();
        EXPECT_EQ(ReadOnce(master), "\xff\r\n");
        Send(master, "\xff\xfb\x01x");
        EXPECT_EQ(ReadLine(*line, 4), "\xff\xfb\x01x");
    }
    ::close(master);
    ::close(slave);
}

TEST(HandedOverDescriptor, WhatIsNoLineIsRefusedAndWhatWasNotInheritedIsNotTaken) {
    ScopedVariable plain{"NORVIKA_CALLER_CHARSET", nullptr};
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // Sockets that carry no caller: datagrams, and a host's listening port, TCP and Unix.
    int datagrams = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int tcpPort = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(tcpPort, reinterpret_cast<sockaddr*>(&loopback), sizeof loopback), 0);
    ASSERT_EQ(::listen(tcpPort, 1), 0);
    int unixPort = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un unnamed{};
    unnamed.sun_family = AF_UNIX;  // bound to an abstract name of the kernel's choosing
    ASSERT_EQ(::bind(unixPort, reinterpret_cast<sockaddr*>(&unnamed), sizeof unnamed.sun_family), 0);
    ASSERT_EQ(::listen(unixPort, 1), 0);
    auto opener = platform::MakeLineOpener();
    for (int refused : {STDERR_FILENO, pipeEnds[0], datagrams, tcpPort, unixPort}) {
        SCOPED_TRACE(refused);
        try {
            opener->openHandedOver(refused, Settings());
            FAIL() << "descriptor " << refused << " was taken as the caller's line";
        } catch (const platform::SystemError& error) {
            EXPECT_EQ(core::FailureNumberFor(error), core::kBadPortSettings);
        }
    }
    int ownAfter = ::dup(pipeEnds[1]);  // the door's own, opened after it started
    int closed = ::dup(pipeEnds[1]);
    ::close(closed);
    for (int none : {-1, ownAfter, closed, 99999}) EXPECT_EQ(opener->openHandedOver(none, Settings()), nullptr) << none;
    ::close(ownAfter);
    for (int fd : {pipeEnds[0], pipeEnds[1], datagrams, tcpPort, unixPort}) ::close(fd);
}

TEST(InheritedDescriptors, AreNotedCloseOnExecAndClosedButTheOneKept) {
    int first[2], second[2];
    ASSERT_EQ(::pipe(first), 0);
    ASSERT_EQ(::pipe(second), 0);
    auto inherited = platform::InheritedDescriptors::Take();
    int own = ::dup(first[0]);  // opened afterwards: not inherited, never closed here
    for (int fd : {first[0], first[1], second[0], second[1]}) {
        EXPECT_TRUE(inherited.holds(fd));
        EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
    }
    EXPECT_FALSE(inherited.holds(own));
    EXPECT_FALSE(inherited.holds(STDERR_FILENO));

    inherited.closeAllBut(second[1]);
    for (int fd : {first[0], first[1], second[0]}) EXPECT_FALSE(IsOpen(fd)) << fd;
    EXPECT_TRUE(IsOpen(second[1]));
    EXPECT_TRUE(inherited.holds(second[1]));
    EXPECT_TRUE(IsOpen(own));
    EXPECT_TRUE(IsOpen(STDERR_FILENO));
    ::close(own);
    ::close(second[1]);
}

// A host may leave a caller's socket at any number, and the low numbers crowded: with room among
// them, what is open higher up counts as inherited; without, every one is listed. Either way the
// door's own (opened later, at the lowest free numbers) are neither held nor closed.
TEST(InheritedDescriptors, HighNumbersAndACrowdedLowRangeAreTakenWhole) {
    struct Case {
        const char* name;
        int lowOnesOpen;  // pipes' ends held open from 3 up before the door starts
    };
    for (const Case& c : {Case{"room below", 0}, Case{"low numbers crowded", 58}}) {
        SCOPED_TRACE(c.name);
        std::vector<int> low;
        while (static_cast<int>(low.size()) < c.lowOnesOpen) {
            int ends[2];
            ASSERT_EQ(::pipe(ends), 0);
            low.insert(low.end(), {ends[0], ends[1]});
        }
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        const int caller = 300, other = 301, far = 1000;
        ASSERT_EQ(::dup2(ends[0], caller), caller);
        ASSERT_EQ(::dup2(ends[0], other), other);
        ASSERT_EQ(::dup2(ends[1], far), far);
        ::close(ends[0]);
        ::close(ends[1]);

        auto inherited = platform::InheritedDescriptors::Take();
        int own = ::dup(caller);
        for (int fd : {caller, other, far}) {
            EXPECT_TRUE(inherited.holds(fd)) << fd;
            EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << fd;
        }
        for (int fd : low) EXPECT_TRUE(inherited.holds(fd)) << fd;
        EXPECT_FALSE(inherited.holds(own));
        EXPECT_FALSE(inherited.holds(302));

        inherited.closeAllBut(caller);
        for (int fd : {other, far}) EXPECT_FALSE(IsOpen(fd)) << fd;
        for (int fd : low) EXPECT_FALSE(IsOpen(fd)) << fd;
        EXPECT_TRUE(IsOpen(caller));
        EXPECT_TRUE(inherited.holds(caller));
        EXPECT_TRUE(IsOpen(own));
        EXPECT_FALSE(inherited.holds(own));
        ::close(own);
        ::close(caller);
    }
}

}  // namespace
