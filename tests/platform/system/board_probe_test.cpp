// Boards probed on loopback, names resolved from a hosts file and from a name server of the test's
// own on 127.0.0.1: each result as the probe tells it, the limits of time and of boards at once.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/system/board_probe.h"
#include "support/temporary_directory.h"

namespace {

using platform::ProbeResult;
using platform::ProbeTarget;

// Runs the board probe against small servers living in the test process and compares its verdicts,
// in target order, with the expected ones. BoundSocket leaves the port zero, so the kernel picks a
// free one, which is read back for the targets; on failure it returns -1 and leaves the port
// argument alone. Board and NameServer each serve from their own thread until their destructor
// stops it, and count what reaches them in atomics the test thread reads. TestNames ties the two
// together by writing the files that send lookups to the NameServer's port.
int BoundSocket(int type, int family, std::uint16_t& port) {
    int descriptor = ::socket(family, type | SOCK_CLOEXEC, 0);
    sockaddr_storage storage {};
    socklen_t length;
    if (family == AF_INET) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
        v4->sin_family = AF_INET;
        v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof *v4;
    } else {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
        v6->sin6_family = AF_INET6;
        v6->sin6_addr = in6addr_loopback;
        length = sizeof *v6;
    }
    if (descriptor < 0 || ::bind(descriptor, reinterpret_cast<sockaddr*>(&storage), length) != 0) {
        if (descriptor >= 0) ::close(descriptor);
        return -1;
    }
    ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&storage), &length);
    port = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in*>(&storage)->sin_port
                                   : reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port);
    return descriptor;
}

// A board on loopback that sends a banner to each caller and hangs up.
class Board {
public:
    // When the bind fails, as for IPv6 on a machine without it, no thread is started and
    // listening() stays false, so a test can skip.
    explicit Board(int family = AF_INET) {
        descriptor_ = BoundSocket(SOCK_STREAM, family, port_);
        if (descriptor_ < 0) return;
        ::listen(descriptor_, 64);
        serving_ = std::thread([this] {
            while (!stop_) {
                pollfd wait{descriptor_, POLLIN, 0};
                // The 20 ms limit lets the loop look at stop_ again even when nobody calls; a wait
                // without limit would hang the destructor's join.
                if (::poll(&wait, 1, 20) <= 0) continue;
                int caller = ::accept4(descriptor_, nullptr, nullptr, SOCK_CLOEXEC);
                if (caller < 0) continue;
                // Counted before the banner goes out, so a probe that has read the banner is
                // already in callers(). MSG_NOSIGNAL keeps a caller who has hung up from ending
                // the test process with SIGPIPE.
                ++callers_;
                (void)::send(caller, "Hello\r\n", 7, MSG_NOSIGNAL);
                ::close(caller);
            }
        });
    }
    // The thread is joined before the descriptor is closed, so it cannot poll a number that has
    // been closed or reused.
    ~Board() {
        stop_ = true;
        if (serving_.joinable()) serving_.join();
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    bool listening() const { return descriptor_ >= 0; }
    std::uint16_t port() const { return port_; }
    int callers() const { return callers_; }

private:
    int descriptor_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> callers_{0};
    std::thread serving_;
};

// A name server on 127.0.0.1: "board.example.org" is 127.0.0.1, "gone.example.org" does not
// exist, "slow.example.org" is never answered; each question's id and type are kept in the answer.
class NameServer {
public:
    NameServer() {
        descriptor_ = BoundSocket(SOCK_DGRAM, AF_INET, port_);
        serving_ = std::thread([this] {
            while (!stop_) {
                pollfd wait{descriptor_, POLLIN, 0};
                if (::poll(&wait, 1, 20) <= 0) continue;
                unsigned char query[512];
                sockaddr_in from {};
                socklen_t length = sizeof from;
                ssize_t got = ::recvfrom(descriptor_, query, sizeof query, 0, reinterpret_cast<sockaddr*>(&from), &length);
                // The shortest question is 17 bytes: a 12-byte header, one zero byte for an empty
                // name, two bytes of type and two of class.
                if (got < 17) continue;
                ++questions_;
                std::string name;
                std::size_t at = 12;
                // A name is a run of labels, each a length byte and its letters, ended by a zero
                // byte. For "board.example.org" `at` goes 12, 18, 26, 30 and stops on the zero.
                while (at < static_cast<std::size_t>(got) && query[at] != 0) {
                    if (!name.empty()) name += '.';
                    name.append(reinterpret_cast<char*>(query + at + 1), query[at]);
                    at += 1 + query[at];
                }
                // Past the zero byte, the type and the class: 30 + 5 = 35 for "board.example.org".
                std::size_t questionEnd = at + 5;
                unsigned type = query[at + 1] << 8 | query[at + 2];
                // Already counted in questions_, though it gets no reply.
                if (name == "slow.example.org") continue;
                // Starting from the question's own bytes keeps its id, by which a resolver matches
                // the reply to what it asked.
                std::string reply(reinterpret_cast<char*>(query), questionEnd);
                reply[2] = static_cast<char>(0x81);
                // The low four bits are the result code: 3 says the name does not exist, 0 that
                // there is no error.
                reply[3] = static_cast<char>(name == "gone.example.org" ? 0x83 : 0x80);
                bool answer = name == "board.example.org" && type == 1;
                // The low byte of the answer count. A question of another type for
                // "board.example.org" gets no error and no answers, so the name exists but has no
                // such address.
                reply[7] = answer ? 1 : 0;
                // The length 16 is given because the record holds zero bytes; without it the
                // string would end after the first two.
                if (answer) reply += std::string("\xC0\x0C\x00\x01\x00\x01\x00\x00\x00\x3C\x00\x04\x7F\x00\x00\x01", 16);
                ::sendto(descriptor_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
            }
        });
    }
    ~NameServer() {
        stop_ = true;
        serving_.join();
        ::close(descriptor_);
    }
    std::uint16_t port() const { return port_; }
    int questions() const { return questions_; }

private:
    int descriptor_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> questions_{0};
    std::thread serving_;
};

// The server's port travels beside the two paths, since resolv.conf names only the address. The
// folder must outlive the probe that reads these files.
platform::NameFiles TestNames(const testing_support::TemporaryDirectory& folder, const NameServer& server) {
    folder.write("hosts", "# the test's hosts\n127.0.0.1\thosted.example.org hosted\n::1 six.example.org\n");
    folder.write("resolv.conf", "search example.org\nnameserver 127.0.0.1\n");
    return {(folder / "hosts").string(), (folder / "resolv.conf").string(), server.port()};
}

TEST(BoardProbe, TellsEachBoardsResultByNumbersHostsFileAndNameServer) {
    testing_support::TemporaryDirectory folder;
    NameServer server;
    Board board;
    std::uint16_t closedPort = 0;
    // Kept open until the probe is over, so that no other socket can take the port and start
    // answering on it.
    int closed = BoundSocket(SOCK_STREAM, AF_INET, closedPort);  // bound, never listening: refused
    std::vector<ProbeTarget> targets = {
        {"127.0.0.1", board.port()},          {"hosted.example.org", board.port()}, {"HOSTED", board.port()},
        {"board.example.org", board.port()},  {"gone.example.org", board.port()},   {"127.0.0.1", closedPort},
        {"nowhere.invalid", board.port()},    {"not a name", board.port()},
    };
    // Eight targets with at most three at once, so places must be freed and taken again before all
    // have a result.
    std::vector<ProbeResult> results = platform::ProbeBoards(targets, {5000, 3}, TestNames(folder, server));
    ::close(closed);
    std::vector<ProbeResult> expected = {ProbeResult::answered, ProbeResult::answered,   ProbeResult::answered,
                                         ProbeResult::answered, ProbeResult::noSuchName, ProbeResult::refused,
                                         ProbeResult::noSuchName, ProbeResult::noSuchName};
    EXPECT_EQ(results, expected);
    // The four are the plain address, both spellings from the hosts file, "HOSTED" matching
    // without regard to case, and "board.example.org".
    EXPECT_EQ(board.callers(), 4);
    // Two questions for each of the two names asked; never for the hosts file's or .invalid.
    EXPECT_EQ(server.questions(), 4);
}

TEST(BoardProbe, AnIpv6AddressIsTriedWhereTheMachineHasOne) {
    Board board(AF_INET6);
    if (!board.listening()) GTEST_SKIP() << "no IPv6 loopback here";
    testing_support::TemporaryDirectory folder;
    NameServer server;
    // The same address in three forms: bare, in brackets, and through the hosts file's "::1" line.
    std::vector<ProbeResult> results = platform::ProbeBoards(
        {{"::1", board.port()}, {"[::1]", board.port()}, {"six.example.org", board.port()}}, {5000, 32}, TestNames(folder, server));
    EXPECT_EQ(results, std::vector<ProbeResult>(3, ProbeResult::answered));
}

TEST(BoardProbe, ANameNeverAnsweredAndABoardThatSaysNothingEndAtTheLimit) {
    testing_support::TemporaryDirectory folder;
    NameServer server;
    std::uint16_t port = 0;
    int silent = BoundSocket(SOCK_STREAM, AF_INET, port);
    ::listen(silent, 8);  // the kernel accepts; nobody ever writes
    // Taken once the servers are up, so only the probe itself is timed.
    auto start = std::chrono::steady_clock::now();
    std::vector<ProbeResult> results =
        platform::ProbeBoards({{"slow.example.org", 23}, {"127.0.0.1", port}}, {300, 32}, TestNames(folder, server));
    auto took = std::chrono::steady_clock::now() - start;
    ::close(silent);
    // A lookup that runs out of time counts as no such name, so port 23 is not tried; a connection
    // that opens but brings no bytes is silent, not answered.
    EXPECT_EQ(results, (std::vector<ProbeResult>{ProbeResult::noSuchName, ProbeResult::silent}));
    // Neither target may be given up early: the whole 300 ms has to pass first.
    EXPECT_GE(took, std::chrono::milliseconds(300));
    EXPECT_LT(took, std::chrono::seconds(30));  // both waited at once, never for ever
}

}  // namespace
