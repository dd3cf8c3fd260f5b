#pragma once
// Whether boards answer on their telnet addresses: a TCP connection to each, opened without
// blocking, at most so many at once, every wait one poll() for all of them. A board answers when it
// accepts the connection and sends a byte within the time limit; the only bytes sent are telnet's
// refusals of the options its first bytes ask for (DONT, WONT).
// A static program must not load the C library's name-service modules, so names are resolved here:
// an address written in numbers at once, a name from /etc/hosts, else by asking the name servers of
// /etc/resolv.conf over UDP for IPv4 and IPv6 addresses, in the same poll(). A name under ".invalid"
// never resolves (RFC 6761) and is not asked for.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct ProbeTarget {
    std::string host;        // a name, an IPv4 address, or an IPv6 address (brackets allowed)
    std::uint16_t port = 23;
};

enum class ProbeResult {
    answered,     // accepted, and a byte came within the limit
    refused,      // refused on every address, or closed before a byte came
    silent,       // no byte within the limit (accepted and said nothing, or never accepted)
    noSuchName,   // the name has no address, or none came within the limit
    unreachable,  // the network says there is no way to the address
};

struct ProbeLimits {
    int timeoutMs = 10000;     // per board, from its start: resolution, connection and first byte
    std::size_t parallel = 32; // boards under way at once
};

// Where names are looked up; the system's files unless a test names others.
struct NameFiles {
    std::string hosts = "/etc/hosts";
    std::string resolvConf = "/etc/resolv.conf";
    std::uint16_t nameServerPort = 53;
};

// The result of each target, in the targets' order. Throws SystemError only when no socket can be
// had at all; a board's own failure is its result.
std::vector<ProbeResult> ProbeBoards(const std::vector<ProbeTarget>& targets, ProbeLimits limits,
                                     const NameFiles& names = {});

}  // namespace platform
