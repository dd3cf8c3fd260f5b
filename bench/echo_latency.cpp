// Keystroke to echo: how long a caller waits to see the letter typed, beside the least a program
// that echoes a pty can take.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "caller_moves.h"
#include "measurements.h"
#include "plain_programs.h"
#include "process_cost.h"
#include "remote_call.h"
#include "scratch_directory.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kKeystrokes = 4000;
// The door's echo is as quick as the plain program's within this.
constexpr double kEchoGoal = 1.10;

class PlainEcho {
public:
    PlainEcho() {
        // The plain program: raw mode on the slave, then poll, read, write back, for ever.
        std::string slaveName;
        master_ = OpenPtyMaster(slaveName);
        if (master_ < 0) throw BenchFailure("pty for the plain echo");
        pid_ = ::fork();
        if (pid_ == 0) EchoForever(OpenRawSlave(slaveName));
        // The echo is ready once it answers.
        char probe = '.';
        for (int turn = 0; turn < 200; ++turn) {
            if (::write(master_, &probe, 1) != 1) break;
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0) {
                char got[64];
                if (::read(master_, got, sizeof got) > 0) return;
            }
        }
        throw BenchFailure("the plain echo did not answer");
    }
    ~PlainEcho() {
        ::close(master_);
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    int master() const { return master_; }
    pid_t pid() const { return pid_; }

private:
    int master_ = -1;
    pid_t pid_ = -1;
};

// Sends one key and reads until the answer is in: microseconds.
double OneKeystroke(int master, char key, const std::string& answer) {
    std::string got;
    auto start = Clock::now();
    if (::write(master, &key, 1) != 1) throw BenchFailure("write to the pty");
    while (got.find(answer) == std::string::npos) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) throw BenchFailure("no echo within 2 s");
        char buffer[256];
        ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) throw BenchFailure("the pty closed");
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

struct Latencies {
    double median;
    double p99;
};

Latencies Summary(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples[samples.size() * 99 / 100]};
}

// A letter, rubbed out again so that the line stays short; the pause before each key lets the
// program go back to its wait, as it does between a caller's keys.
double Keystroke(int master, int i, const std::string& eraseAnswer) {
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    char letter = static_cast<char>('a' + i % 26);
    double us = OneKeystroke(master, letter, std::string(1, letter));
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    OneKeystroke(master, '\b', eraseAnswer);
    return us;
}

}  // namespace

void MeasureEchoLatency(Table& table) {
    PlainEcho echo;
    ScratchDirectory directory("echo");
    RemoteCall call(directory.path(), 1);
    EnterMainMenu(call);
    call.drain(100);  // the colour code for the echo follows the prompt

    // Key by key in turn, so that both see the same machine.
    std::vector<double> plainSamples, doorSamples;
    IoCalls plainBefore = IoCallsOf(echo.pid());
    IoCalls doorBefore = IoCallsOf(call.pid());
    for (int i = 0; i < kKeystrokes; ++i) {
        plainSamples.push_back(Keystroke(echo.master(), i, "\b"));
        doorSamples.push_back(Keystroke(call.master(), i, "\b \b"));
    }
    IoCalls plainAfter = IoCallsOf(echo.pid());
    IoCalls doorAfter = IoCallsOf(call.pid());
    Latencies plain = Summary(plainSamples);
    Latencies door = Summary(doorSamples);
    // A letter and a backspace for each sample.
    auto perKeystroke = [](const IoCalls& before, const IoCalls& after) {
        return static_cast<double>(after.reads - before.reads + after.writes - before.writes) / (2 * kKeystrokes);
    };
    double plainCalls = perKeystroke(plainBefore, plainAfter);

    table.add({"keystroke to echo, caller on a pty: median", door.median, plain.median, kEchoGoal * plain.median, "us"});
    table.add({"keystroke to echo, caller on a pty: 99th percentile", door.p99, plain.p99, kEchoGoal * plain.p99, "us"});
    table.add({"keystroke to echo: reads and writes per keystroke", perKeystroke(doorBefore, doorAfter), plainCalls,
               plainCalls, "calls"});
}

}  // namespace bench
