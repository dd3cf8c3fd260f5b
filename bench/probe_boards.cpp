// --probe of a directory of 999 boards on loopback, as cron runs it: 500 that answer at once with
// telnet negotiation and a banner, 499 whose port refuses. Goal: the whole probe within a second.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "measurements.h"
#include "remote_call.h"
#include "scratch_directory.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
// Board numbers run from 0 to 998 and the even ones answer, so 999 boards give 500 that answer and
// 499 that refuse. kAnswering has to change with this.
constexpr int kBoards = 999;
constexpr int kAnswering = 500;
// Odd, so that the sorted runs have a true middle: index 11 / 2 = 5, with five on either side.
constexpr int kRuns = 11;
constexpr double kGoalMs = 1000;

// Also cuts: text longer than `width` loses its end, so a field is exactly `width` characters
// whatever it is given.
std::string Padded(const std::string& text, std::size_t width) { return (text + std::string(width, ' ')).substr(0, width); }

// Listening sockets on 127.0.0.1, each answering every connection with a banner and hanging up.
class AnsweringBoards {
public:
    explicit AnsweringBoards(int count) {
        for (int k = 0; k < count; ++k) {
            // Non-blocking, so that the accept loop in serve() ends when the queue is empty;
            // close-on-exec, so that the probe started later does not inherit the listeners.
            int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (descriptor < 0 || ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                ::listen(descriptor, 64) != 0)
                throw BenchFailure("cannot listen on 127.0.0.1");
            // The port was left at 0, so bind let the kernel pick a free one; getsockname reads
            // back which.
            socklen_t length = sizeof address;
            ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length);
            ports_.push_back(ntohs(address.sin_port));
            waits_.push_back({descriptor, POLLIN, 0});
        }
        // Started last, once both vectors are full: serve() polls `waits_` without a lock, and a
        // later push_back could move it.
        serving_ = std::thread([this] { serve(); });
    }
    ~AnsweringBoards() {
        // serve() looks at the flag at least every 50 ms, when its poll times out. The descriptors
        // are closed only after the join, so the thread never polls a closed one.
        stop_ = true;
        serving_.join();
        for (const pollfd& wait : waits_) ::close(wait.fd);
    }
    const std::vector<int>& ports() const { return ports_; }

private:
    void serve() {
        // A hex escape swallows every hex digit after it: \x01 ends here only because W is not
        // one. A banner beginning with a letter from A to F would need the literal split.
        const char banner[] = "\xFF\xFD\x18\xFF\xFB\x01Welcome to the board\r\n";
        while (!stop_) {
            if (::poll(waits_.data(), waits_.size(), 50) <= 0) continue;
            for (pollfd& wait : waits_) {
                if (!(wait.revents & POLLIN)) continue;
                // One wake-up may stand for several waiting callers, so all are taken until
                // accept4 returns -1. MSG_NOSIGNAL keeps a caller that has already gone from
                // raising SIGPIPE.
                for (int caller; (caller = ::accept4(wait.fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
                    (void)::send(caller, banner, sizeof banner - 1, MSG_NOSIGNAL);
                    ::close(caller);
                }
            }
        }
    }

    std::vector<int> ports_;
    std::vector<pollfd> waits_;
    std::atomic<bool> stop_{false};
    std::thread serving_;
};

double RunProbe(const std::filesystem::path& folder) {
    // Built before the fork: the serving thread does not exist in the child, and a lock it held at
    // that moment would stay held, so the child should not allocate.
    const std::string door = DOOR_EXECUTABLE;
    auto start = Clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        // _exit leaves without running the parent's exit handlers or flushing its copied stdio
        // buffers. Status 126 or 127 reaches the parent as a failed probe.
        if (::chdir(folder.c_str()) != 0) _exit(126);
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(door.c_str(), door.c_str(), "--probe", "--quiet", nullptr);
        _exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The time covers fork, exec, the probe and its exit.
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw BenchFailure("--probe ended with a failure");
    return ms;
}

// How many lines of NORVIKA.SEEN have an answer, and how many in all.
std::pair<int, int> SeenCounts(const std::filesystem::path& seen) {
    // A file that cannot be opened gives {0, 0}, which the caller's check turns into a failure.
    std::ifstream in(seen);
    int answered = 0, lines = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string address, tried, last;
        words >> address >> tried >> last;
        ++lines;
        if (last != "-") ++answered;
    }
    return {answered, lines};
}

}  // namespace

void MeasureProbe(Table& table) {
    // 500 listeners and the door's sockets: more descriptors than some shells allow by default.
    rlimit limit {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    // Only the soft limit is raised, and only where the hard one allows it. It must come before
    // the listeners are opened, and the forked probe inherits it.
    if (limit.rlim_cur < 2048 && limit.rlim_max >= 2048) {
        limit.rlim_cur = 2048;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    AnsweringBoards boards(kAnswering);
    ScratchDirectory directory("probe-boards");
    std::string records;
    for (int k = 0; k < kBoards; ++k) {
        // The refusing boards use the same ports on 127.0.0.2, where nothing listens.
        int port = boards.ports()[static_cast<std::size_t>(k / 2) % boards.ports().size()];
        std::string address = (k % 2 == 0 ? "127.0.0.1:" : "127.0.0.2:") + std::to_string(port);
        // Fixed-width fields with no separator or line end: 30 + 12 + 4 + 30 + 10 + 10 + 70 = 166
        // bytes a record.
        records += Padded("Board " + std::to_string(k + 1), 30) + Padded("", 12) + Padded("", 4) + Padded("Sysop", 30) +
                   Padded("MYSTIC", 10) + Padded("24 HRS", 10) + Padded("telnet://" + address, 70);
    }
    // The temporary stream closes at the end of this statement, so the records are written out
    // before the first probe starts.
    std::ofstream(directory.path() / "NORVIKA.DAT", std::ios::binary) << records;
    std::vector<double> runs;
    for (int run = 0; run < kRuns; ++run) {
        runs.push_back(RunProbe(directory.path()));
        auto [answered, lines] = SeenCounts(directory.path() / "NORVIKA.SEEN");
        // A quick probe that missed boards must not count as a good time, so one wrong run ends
        // the whole measurement.
        if (answered != kAnswering || lines != kBoards)
            throw BenchFailure("--probe saw " + std::to_string(answered) + " of " + std::to_string(lines) +
                               " boards answer, not " + std::to_string(kAnswering) + " of " + std::to_string(kBoards));
    }
    std::sort(runs.begin(), runs.end());
    table.add({"--probe of 999 loopback boards, half refusing, median", runs[runs.size() / 2], std::nullopt, kGoalMs, "ms"});
    table.note("--probe of 999 loopback boards, slowest of " + std::to_string(kRuns) + ": " +
               std::to_string(runs.back()) + " ms");
}

}  // namespace bench
