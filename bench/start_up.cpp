// Start-up: from the host starting the door to the caller's first byte, beside starting /bin/true.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "measurements.h"
#include "remote_call.h"
#include "scratch_directory.h"

extern char** environ;

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 101;
// Starting the door costs at most this many times starting the smallest program.
constexpr double kStartUpGoal = 1.3;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// fork, exec and exit of the smallest program there is.
double StartTrue() {
    char program[] = "/bin/true";
    char* argv[] = {program, nullptr};
    auto start = Clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::execve(program, argv, environ);
        _exit(127);
    }
    ::waitpid(pid, nullptr, 0);
    return Milliseconds(Clock::now() - start);
}

double StartDoor(const ScratchDirectory& directory) {
    RemoteCall call(directory.path(), 1);
    pollfd p{call.master(), POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) throw BenchFailure("the door sent nothing within 5 s of its start");
    double ms = Milliseconds(Clock::now() - call.startedAt());
    call.hangUp();
    if (call.wait(5000) != 0) throw BenchFailure("a door whose caller hung up at the title did not end with status 0");
    return ms;
}

}  // namespace

void MeasureStartUp(Table& table) {
    ScratchDirectory directory("start-up");
    std::vector<double> door, plain;
    for (int run = 0; run < kRuns; ++run) {
        plain.push_back(StartTrue());
        door.push_back(StartDoor(directory));
    }
    double plainMedian = Median(plain);
    table.add({"start-up to the caller's first byte (DOOR.SYS), median", Median(door), plainMedian,
               kStartUpGoal * plainMedian, "ms"});
}

}  // namespace bench
