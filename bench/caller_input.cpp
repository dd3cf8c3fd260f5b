// A caller who sends as fast as the line goes (a paste, a script, a line noise burst): what every
// megabyte of it costs the door, which takes it a character per turn and echoes each one.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>

#include "caller_moves.h"
#include "measurements.h"
#include "process_cost.h"
#include "remote_call.h"
#include "scratch_directory.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// Enough to see the steady cost, sent within a bounded time whatever the door's speed.
constexpr std::size_t kMostBytes = std::size_t{16} << 20;
constexpr double kMostSeconds = 4;
// The door before it read what waits in one call (a read and a poll per character and a carrier
// poll after each echo): the median of eleven runs on the machine of the README's table.
constexpr double kBeforeCpuSecondsPerMegabyte = 4.0;
// Its reads and writes per kilobyte, the same way (a read for every character; the polls beside
// them are not counted).
constexpr double kBeforeCallsPerKilobyte = 955;

struct Flood {
    std::size_t bytes = 0;
    double seconds = 0;
};

// Sends letters at the main menu's prompt, each rubbed out again by a Delete so that the answer
// never reaches the end of its row, for as long as the door takes them, reading its echo
// meanwhile, until every letter sent has come back.
Flood SendAsFastAsTheLineGoes(RemoteCall& call) {
    int master = call.master();
    // A write that waited for room would leave the door's echo unread, and both sides would wait.
    int flags = ::fcntl(master, F_GETFL);
    ::fcntl(master, F_SETFL, flags | O_NONBLOCK);
    std::string letters(4096, ' ');
    for (std::size_t i = 0; i < letters.size(); ++i) letters[i] = i % 2 ? '\x7f' : static_cast<char>('a' + i / 2 % 26);
    Flood flood;
    std::size_t echoed = 0;
    auto start = Clock::now();
    auto sending = [&] {
        return flood.bytes < kMostBytes && std::chrono::duration<double>(Clock::now() - start).count() < kMostSeconds;
    };
    for (;;) {
        // A door that has ended no longer echoes: the pty's own echo would answer for it.
        if (call.wait(0) != -1)
            throw BenchFailure("the door ended during the flood with status " + std::to_string(call.wait(0)));
        bool more = sending();
        if (!more && echoed >= (flood.bytes + 1) / 2) break;
        pollfd p{master, static_cast<short>(POLLIN | (more ? POLLOUT : 0)), 0};
        if (::poll(&p, 1, 5000) <= 0) throw BenchFailure("the door took nothing and sent nothing for 5 s");
        if (p.revents & POLLIN) {
            char buffer[65536];
            ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) throw BenchFailure("the door's line closed during the flood");
            echoed += static_cast<std::size_t>(std::count_if(buffer, buffer + n, [](char c) { return c >= 'a' && c <= 'z'; }));
        }
        if (more && (p.revents & POLLOUT)) {
            ssize_t n = ::write(master, letters.data() + flood.bytes % letters.size(),
                                letters.size() - flood.bytes % letters.size());
            if (n < 0 && errno != EAGAIN && errno != EINTR) throw BenchFailure("write to the door's line");
            if (n > 0) flood.bytes += static_cast<std::size_t>(n);
        }
    }
    flood.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ::fcntl(master, F_SETFL, flags);
    return flood;
}

}  // namespace

void MeasureCallerInput(Table& table) {
    ScratchDirectory directory("caller-input");
    RemoteCall call(directory.path(), 1);
    EnterMainMenu(call);
    call.drain(100);

    ProcessCost before = CostOf(call.pid());
    IoCalls callsBefore = IoCallsOf(call.pid());
    Flood flood = SendAsFastAsTheLineGoes(call);
    ProcessCost after = CostOf(call.pid());
    IoCalls callsAfter = IoCallsOf(call.pid());

    double megabytes = static_cast<double>(flood.bytes) / (1 << 20);
    double cpuSeconds = static_cast<double>(after.cpuNs - before.cpuNs) / 1e9;
    double calls = static_cast<double>(callsAfter.reads - callsBefore.reads + callsAfter.writes - callsBefore.writes);
    table.add({"caller input at full line speed: CPU per MB of input", cpuSeconds / megabytes,
               kBeforeCpuSecondsPerMegabyte, kBeforeCpuSecondsPerMegabyte / 10, "s per MB"});
    table.add({"caller input at full line speed: reads and writes", calls / static_cast<double>(flood.bytes) * 1024,
               kBeforeCallsPerKilobyte, {}, "per KB"});
    char text[200];
    std::snprintf(text, sizeof text,
                  "caller input: %.1f MB sent and echoed in %.2f s (%.0f KB/s), the door on a CPU %.0f %% of the time",
                  megabytes, flood.seconds, static_cast<double>(flood.bytes) / 1024 / flood.seconds,
                  100 * cpuSeconds / flood.seconds);
    table.note(text);
}

}  // namespace bench
