/*
 * Finds out which of a list of boards send something once a TCP connection is made, several at a
 * time on one thread. ProbeBoards takes each Board through its phases: Resolver turns the host
 * into addresses (numbers, then the hosts file, then DNS over UDP), ConnectNext tries them in
 * turn, and the first bytes received settle the matter. The sockets are non-blocking and share one
 * poll(), so a Board holds what must be remembered between turns. Finish closes a board's sockets,
 * stores its result and is the only way into Phase::done.
 */
#include "platform/system/board_probe.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>

#include "platform/system/system_error.h"
#include "platform/system/text_file.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// An IPv4 or IPv6 socket address; length is the size of the structure in use within storage, and 0
// means no address has been set.
struct Address {
    sockaddr_storage storage {};
    socklen_t length = 0;
};

// An address written in numbers, IPv6 in brackets or not.
bool NumericAddress(std::string_view host, std::uint16_t port, Address& address) {
    // inet_pton() takes no brackets, so "[::1]" is read as "::1".
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    std::string text(host);
    // Wipes what an earlier attempt left, since callers pass the same Address again for another
    // line of a file.
    address = {};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address.storage);
    if (::inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        address.length = sizeof(sockaddr_in);
        return true;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address.storage);
    if (::inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        address.length = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

void SetPort(Address& address, std::uint16_t port) {
    if (address.storage.ss_family == AF_INET) reinterpret_cast<sockaddr_in*>(&address.storage)->sin_port = htons(port);
    else reinterpret_cast<sockaddr_in6*>(&address.storage)->sin6_port = htons(port);
}

// Gives names one form to be compared and asked for: ASCII letters lowered whatever the locale,
// and the dots at the end gone, so "BBS.Example." becomes "bbs.example".
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    while (!lower.empty() && lower.back() == '.') lower.pop_back();
    return lower;
}

// The first `most` bytes of a small system file; nothing when it cannot be read.
std::string SmallFile(const std::string& path, std::size_t most = 1024 * 1024) {
    std::string bytes;
    // O_NONBLOCK keeps a path that names a FIFO from hanging the open, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) return bytes;
    char piece[16 * 1024];
    while (bytes.size() < most) {
        ssize_t got = ::read(descriptor, piece, sizeof piece);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        bytes.append(piece, static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    return bytes;
}

// The words of each line, comments ("#" on) left out.
std::vector<std::vector<std::string_view>> Lines(std::string_view text) {
    // The words are views into `text`, not copies, so the caller must keep the text alive while it
    // uses them.
    std::vector<std::vector<std::string_view>> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        line = line.substr(0, line.find('#'));
        std::vector<std::string_view> words = Words(line);
        if (!words.empty()) lines.push_back(std::move(words));
        // A last line without a line feed has its end at text.size(), so start passes the size and
        // the loop ends.
        start = end + 1;
    }
    return lines;
}

struct HostsEntry {
    std::string name;
    Address address;
};

// Gives one entry for each name on a line, so "::1 localhost loopback" yields two with the same
// address. Lines whose first word is no numeric address are passed over.
std::vector<HostsEntry> ReadHosts(const std::string& path) {
    std::string text = SmallFile(path);
    std::vector<HostsEntry> entries;
    for (const auto& words : Lines(text)) {
        Address address;
        // The port is not known yet: 0 stands in until Resolver::start() sets the target's own.
        if (words.size() < 2 || !NumericAddress(words[0], 0, address)) continue;
        for (std::size_t k = 1; k < words.size(); ++k) entries.push_back({Lower(words[k]), address});
    }
    return entries;
}

// The first name server of resolv.conf, else the local one.
Address NameServer(const std::string& path, std::uint16_t port) {
    std::string text = SmallFile(path);
    Address server;
    for (const auto& words : Lines(text))
        if (words.size() >= 2 && words[0] == "nameserver" && NumericAddress(words[1], port, server)) return server;
    NumericAddress("127.0.0.1", port, server);
    return server;
}

constexpr std::uint16_t kTypeA = 1;
constexpr std::uint16_t kTypeAaaa = 28;

// A DNS question (RFC 1035) for the name's records of one type, recursion asked for.
std::string DnsQuery(std::uint16_t id, const std::string& name, std::uint16_t type) {
    std::string packet;
    auto put16 = [&packet](std::uint16_t value) {
        packet += static_cast<char>(value >> 8);
        packet += static_cast<char>(value & 0xFF);
    };
    put16(id);
    // The flags, with only "recursion desired" set; the counts follow: one question and no other
    // records.
    put16(0x0100);
    put16(1);
    put16(0);
    put16(0);
    put16(0);
    std::size_t start = 0;
    // Each label goes out behind its length and a zero byte ends the name: "bbs.example" becomes 3
    // "bbs" 7 "example" 0.
    while (start <= name.size()) {
        std::size_t end = name.find('.', start);
        if (end == std::string::npos) end = name.size();
        packet += static_cast<char>(end - start);
        packet.append(name, start, end - start);
        start = end + 1;
    }
    packet += '\0';
    put16(type);
    // Class IN, the Internet.
    put16(1);
    return packet;
}

// A name a name server can be asked for: labels of letters, digits, hyphens and underscores.
bool DnsName(const std::string& name) {
    // With the first length byte and the closing zero, 253 characters make the 255 bytes a name
    // may take in a packet.
    if (name.empty() || name.size() > 253) return false;
    // Capitals are refused as well, so the name has to come through Lower() first.
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.')) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('.', start);
        if (end == std::string::npos) end = name.size();
        // An empty label, as in "a..b", would be written as a zero length and end the name too
        // early.
        if (end == start || end - start > 63) return false;
        start = end + 1;
    }
    return true;
}

// What one DNS packet said. It is valid once the header is whole and marked as a response; the
// addresses carry port 0 until the reader sets one.
struct DnsReply {
    std::uint16_t id = 0;
    bool valid = false;
    bool noSuchName = false;
    std::vector<Address> addresses;
};

// Skips a name at `at` (labels, or a pointer that ends it); false past the end.
bool SkipName(const unsigned char* bytes, std::size_t size, std::size_t& at) {
    while (at < size) {
        unsigned length = bytes[at];
        // Both top bits set mean a two-byte pointer to a name elsewhere in the packet. It ends the
        // name here, and need not be followed just to get past it.
        if ((length & 0xC0) == 0xC0) {
            at += 2;
            return at <= size;
        }
        at += 1 + length;
        if (length == 0) return at <= size;
    }
    return false;
}

// Reads the address records of a reply. Each length is checked against the packet's size before
// the bytes are used; a packet that breaks off keeps the addresses read so far.
DnsReply ReadDnsReply(const unsigned char* bytes, std::size_t size) {
    DnsReply reply;
    // The header takes 12 bytes, and get16 checks no bounds itself.
    if (size < 12) return reply;
    auto get16 = [bytes](std::size_t at) { return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]); };
    reply.id = get16(0);
    std::uint16_t flags = get16(2);
    if ((flags & 0x8000) == 0) return reply;
    reply.valid = true;
    // Response code 3 says that the name does not exist at all, whichever record type was asked
    // for.
    reply.noSuchName = (flags & 0x000F) == 3;
    std::size_t questions = get16(4), answers = get16(6);
    std::size_t at = 12;
    for (std::size_t q = 0; q < questions; ++q) {
        if (!SkipName(bytes, size, at) || at + 4 > size) return reply;
        at += 4;
    }
    for (std::size_t a = 0; a < answers; ++a) {
        if (!SkipName(bytes, size, at) || at + 10 > size) return reply;
        // The fixed part of a record is 10 bytes: type (2), class (2), time to live (4) and data
        // length (2), hence the length at offset 8.
        std::uint16_t type = get16(at), length = get16(at + 8);
        at += 10;
        if (at + length > size) return reply;
        Address address;
        if (type == kTypeA && length == 4) {
            auto* v4 = reinterpret_cast<sockaddr_in*>(&address.storage);
            v4->sin_family = AF_INET;
            std::memcpy(&v4->sin_addr, bytes + at, 4);
            address.length = sizeof(sockaddr_in);
            reply.addresses.push_back(address);
        } else if (type == kTypeAaaa && length == 16) {
            auto* v6 = reinterpret_cast<sockaddr_in6*>(&address.storage);
            v6->sin6_family = AF_INET6;
            std::memcpy(&v6->sin6_addr, bytes + at, 16);
            address.length = sizeof(sockaddr_in6);
            reply.addresses.push_back(address);
        }
        // Records of other types, such as the CNAME of an alias, are stepped over by their length,
        // so the addresses after them are still found.
        at += length;
    }
    return reply;
}

// A board starts as waiting and may skip phases: a numeric host goes straight to connecting, and a
// failed connect stays there with the next address.
enum class Phase { waiting, resolving, connecting, reading, done };

// One probe's state between turns of the poll loop. `next` is the index of the address to try
// next; queryIds and replied hold the AAAA question at 0 and the A question at 1. The deadline
// covers the name lookup and all connection attempts together, and result counts only once the
// phase is done.
struct Board {
    Phase phase = Phase::waiting;
    std::vector<Address> addresses;
    std::size_t next = 0;
    int socket = -1;
    int nameSocket = -1;
    std::uint16_t queryIds[2] = {0, 0};
    bool replied[2] = {false, false};
    bool nameMissing = false;
    bool anyRefused = false;
    bool anyUnreachable = false;
    Clock::time_point deadline;
    ProbeResult result = ProbeResult::silent;
};

// The -1 left behind makes a second close harmless, which Finish relies on as it closes both
// sockets whatever the phase.
void CloseSocket(int& descriptor) {
    if (descriptor >= 0) ::close(descriptor);
    descriptor = -1;
}

void Finish(Board& board, ProbeResult result) {
    CloseSocket(board.socket);
    CloseSocket(board.nameSocket);
    board.result = result;
    board.phase = Phase::done;
}

// Errors that mean there is no way to the address from here, such as an IPv6 address on a machine
// without IPv6, as against a host that turned the connection down.
bool Unreachable(int error) {
    return error == ENETUNREACH || error == EHOSTUNREACH || error == EADDRNOTAVAIL || error == EAFNOSUPPORT ||
           error == ENETDOWN || error == EHOSTDOWN;
}

void NoteFailure(Board& board, int error) {
    if (Unreachable(error)) board.anyUnreachable = true;
    else board.anyRefused = true;
}

// Connects to the board's next address; when none is left, the board has its result.
void ConnectNext(Board& board) {
    CloseSocket(board.socket);
    while (board.next < board.addresses.size()) {
        const Address& address = board.addresses[board.next++];
        int descriptor = ::socket(address.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (descriptor < 0) {
            NoteFailure(board, errno);
            continue;
        }
        if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address.storage), address.length) == 0) {
            board.socket = descriptor;
            board.phase = Phase::reading;
            return;
        }
        if (errno == EINPROGRESS) {
            board.socket = descriptor;
            board.phase = Phase::connecting;
            return;
        }
        // errno is read before ::close() has a chance to change it.
        NoteFailure(board, errno);
        ::close(descriptor);
    }
    // One refusal outweighs addresses that could not be reached: no route over IPv6 and then a
    // refused IPv4 connection gives refused. Unreachable needs every failure to be of that kind.
    Finish(board, board.anyRefused || !board.anyUnreachable ? ProbeResult::refused : ProbeResult::unreachable);
}

// The telnet options the board's first bytes ask for, refused: WONT for each DO, DONT for each WILL.
void RefuseOptions(int descriptor, const unsigned char* bytes, std::size_t size) {
    constexpr unsigned char kIac = 255, kWill = 251, kWont = 252, kDo = 253, kDont = 254;
    std::string refusals;
    for (std::size_t i = 0; i + 2 < size; ++i) {
        // For example, 255 253 1 (DO echo) is answered with 255 252 1 (WONT echo).
        if (bytes[i] != kIac) continue;
        unsigned char command = bytes[i + 1];
        if (command == kDo || command == kWill) {
            refusals += static_cast<char>(kIac);
            refusals += static_cast<char>(command == kDo ? kWont : kDont);
            refusals += static_cast<char>(bytes[i + 2]);
            i += 2;
        } else {
            // Steps over the second byte too, so that the second 255 of a doubled one is not taken
            // for the start of a command.
            ++i;  // IAC IAC, or a command without an option
        }
    }
    // MSG_NOSIGNAL matters here: SIGPIPE is noted in this program as the caller being gone, and a
    // board that has closed its end must not look like that. The refusal is sent once, without
    // waiting, and its outcome changes nothing.
    if (!refusals.empty()) (void)::send(descriptor, refusals.data(), refusals.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Turns hosts into addresses for the boards of one ProbeBoards call. The hosts file and the name
// server are read when a board first needs them and then kept, so a list of numeric hosts touches
// neither file.
class Resolver {
public:
    explicit Resolver(const NameFiles& files) : files_(files) {}

    // Starts the board's resolution: done at once for numbers, /etc/hosts and names that never
    // resolve; else the questions go out and the board waits for its replies.
    void start(Board& board, const ProbeTarget& target) {
        Address numeric;
        if (NumericAddress(target.host, target.port, numeric)) {
            board.addresses.push_back(numeric);
            ConnectNext(board);
            return;
        }
        std::string name = Lower(target.host);
        // The top-level name "invalid" is reserved never to exist, so no question is sent for it.
        if (!DnsName(name) || name == "invalid" || name.ends_with(".invalid")) {
            Finish(board, ProbeResult::noSuchName);
            return;
        }
        if (!hostsRead_) {
            hosts_ = ReadHosts(files_.hosts);
            hostsRead_ = true;
        }
        // All matching entries are taken, in file order, and a name found here is not asked of the
        // name server.
        for (const HostsEntry& entry : hosts_)
            if (entry.name == name) board.addresses.push_back(entry.address);
        if (!board.addresses.empty()) {
            for (Address& address : board.addresses) SetPort(address, target.port);
            ConnectNext(board);
            return;
        }
        ask(board, name);
    }

    // A reply has come for the board's questions.
    void read(Board& board, std::uint16_t port) {
        unsigned char bytes[1500];
        // Drains the socket, as both replies may be there after one wake-up; it returns to the
        // poll loop when nothing is left or the board has moved on.
        for (;;) {
            ssize_t got = ::recv(board.nameSocket, bytes, sizeof bytes, MSG_DONTWAIT);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            // The socket is connected, so an error such as a refused port on the name server's
            // machine shows up here and ends the lookup.
            if (got < 0) {
                Finish(board, ProbeResult::noSuchName);
                return;
            }
            DnsReply reply = ReadDnsReply(bytes, static_cast<std::size_t>(got));
            if (!reply.valid) continue;
            for (int q = 0; q < 2; ++q) {
                // Replies are matched to questions by id, since they may come in either order; a
                // repeated reply is ignored and does not add its addresses twice.
                if (board.replied[q] || reply.id != board.queryIds[q]) continue;
                board.replied[q] = true;
                if (reply.noSuchName) board.nameMissing = true;
                for (Address& address : reply.addresses) {
                    SetPort(address, port);
                    board.addresses.push_back(address);
                }
            }
            // A missing name settles both questions with one reply; otherwise both are awaited,
            // because a name may have records of only one type.
            if (board.nameMissing || (board.replied[0] && board.replied[1])) {
                CloseSocket(board.nameSocket);
                if (board.addresses.empty()) Finish(board, ProbeResult::noSuchName);
                else ConnectNext(board);
                return;
            }
        }
    }

private:
    void ask(Board& board, const std::string& name) {
        if (!serverRead_) {
            server_ = NameServer(files_.resolvConf, files_.nameServerPort);
            serverRead_ = true;
        }
        int descriptor = ::socket(server_.storage.ss_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // Connecting a UDP socket sends nothing: it fixes the peer, so that only datagrams from
        // the name server's address and port are received.
        if (descriptor < 0 ||
            ::connect(descriptor, reinterpret_cast<const sockaddr*>(&server_.storage), server_.length) != 0) {
            if (descriptor >= 0) ::close(descriptor);
            Finish(board, ProbeResult::noSuchName);
            return;
        }
        board.nameSocket = descriptor;
        board.phase = Phase::resolving;
        // This order gives queryIds and replied their meaning: 0 is AAAA, 1 is A.
        const std::uint16_t types[2] = {kTypeAaaa, kTypeA};
        for (int q = 0; q < 2; ++q) {
            nextId_ = static_cast<std::uint16_t>(nextId_ * 75 + 74);  // a different id for each question
            board.queryIds[q] = nextId_;
            std::string query = DnsQuery(nextId_, name, types[q]);
            if (::send(descriptor, query.data(), query.size(), MSG_NOSIGNAL) < 0) {
                Finish(board, ProbeResult::noSuchName);
                return;
            }
        }
    }

    // Held by reference: the NameFiles must outlive the resolver.
    const NameFiles& files_;
    bool hostsRead_ = false;
    std::vector<HostsEntry> hosts_;
    bool serverRead_ = false;
    Address server_;
    std::uint16_t nextId_ = static_cast<std::uint16_t>(::getpid() ^ Clock::now().time_since_epoch().count());
};

}  // namespace

// Probes the targets with at most limits.parallel of them under way and gives one result for each,
// in the order of the targets. A failing poll() throws SystemError; trouble with a single board
// only becomes that board's result.
std::vector<ProbeResult> ProbeBoards(const std::vector<ProbeTarget>& targets, ProbeLimits limits,
                                     const NameFiles& names) {
    // With 0 no board would ever start and the loop below would never end.
    const std::size_t parallel = std::max<std::size_t>(1, limits.parallel);
    const auto timeout = std::chrono::milliseconds(std::max(1, limits.timeoutMs));
    std::vector<Board> boards(targets.size());
    Resolver resolver(names);
    std::size_t started = 0;
    std::vector<std::size_t> underWay;  // the boards that wait on a socket, by number
    std::vector<pollfd> waits;
    underWay.reserve(parallel);
    waits.reserve(parallel);
    while (started < boards.size() || !underWay.empty()) {
        // As many under way as allowed; a board that ends at once makes room for the next.
        while (underWay.size() < parallel && started < boards.size()) {
            Board& board = boards[started];
            // The time runs from the board's own start, not from the call's: 100 silent boards, 10
            // at a time with 5000 ms each, take about 50 seconds.
            board.deadline = Clock::now() + timeout;
            resolver.start(board, targets[started]);
            if (board.phase != Phase::done) underWay.push_back(started);
            ++started;
        }
        // Nothing is under way only when the last boards ended at once, so the outer condition now
        // ends the loop; polling here would be a wait for nothing.
        if (underWay.empty()) continue;
        waits.clear();
        Clock::time_point soonest = Clock::time_point::max();
        for (std::size_t k : underWay) {
            const Board& board = boards[k];
            // A finished connection attempt shows as writable, while a DNS reply or a board's
            // greeting shows as readable.
            short events = board.phase == Phase::connecting ? POLLOUT : POLLIN;
            // Entry w of waits belongs to entry w of underWay; the loop after the poll depends on
            // that.
            waits.push_back({board.phase == Phase::resolving ? board.nameSocket : board.socket, events, 0});
            soonest = std::min(soonest, board.deadline);
        }
        // The cast cuts off fractions: with 0.4 ms left it gives 0, and the loop would spin until
        // the deadline. The added 1 makes the wait end just after it.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(soonest - Clock::now()).count() + 1;
        // A negative timeout would make poll() wait without limit, so a deadline already past
        // becomes 0.
        int ready = ::poll(waits.data(), waits.size(), static_cast<int>(std::max<long long>(0, left)));
        // A signal only cuts the wait short: the events are not looked at this turn, but the
        // deadlines still are.
        if (ready < 0 && errno != EINTR) throw SystemError(SystemError::Step::Read, "wait for the boards", "", errno);
        Clock::time_point now = Clock::now();
        // underWay is packed in place: kept never runs ahead of w, so no unread entry is
        // overwritten. If 7 ends in 4, 7, 9, the list becomes 4, 9.
        std::size_t kept = 0;
        for (std::size_t w = 0; w < waits.size(); ++w) {
            std::size_t k = underWay[w];
            Board& board = boards[k];
            if (ready > 0 && waits[w].revents != 0) {
                if (board.phase == Phase::resolving) {
                    resolver.read(board, targets[k].port);
                } else if (board.phase == Phase::connecting) {
                    // Writable means only that the attempt is over; SO_ERROR tells whether it
                    // succeeded.
                    int error = 0;
                    socklen_t length = sizeof error;
                    if (::getsockopt(board.socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
                    if (error == 0) {
                        // A connection alone is no answer yet: the board still has to send
                        // something before its deadline.
                        board.phase = Phase::reading;
                    } else {
                        NoteFailure(board, error);
                        ConnectNext(board);
                    }
                } else if (board.phase == Phase::reading) {
                    unsigned char bytes[512];
                    ssize_t got = ::recv(board.socket, bytes, sizeof bytes, MSG_DONTWAIT);
                    if (got > 0) {
                        RefuseOptions(board.socket, bytes, static_cast<std::size_t>(got));
                        Finish(board, ProbeResult::answered);
                    } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                        // Closed or broken off before a single byte came. EAGAIN and EINTR are
                        // left out above, so the board goes on waiting after those.
                        Finish(board, ProbeResult::refused);
                    }
                }
            }
            // Checked after the events, so an answer that is there when the time runs out still
            // counts. A board that has just moved to its next address is held to the same
            // deadline.
            if (board.phase != Phase::done && now >= board.deadline)
                Finish(board, board.phase == Phase::resolving ? ProbeResult::noSuchName : ProbeResult::silent);
            if (board.phase != Phase::done) underWay[kept++] = k;
        }
        underWay.resize(kept);
    }
    return [&boards] {
        std::vector<ProbeResult> results;
        results.reserve(boards.size());
        for (const Board& board : boards) results.push_back(board.result);
        return results;
    }();
}

}  // namespace platform
