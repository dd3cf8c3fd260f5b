// What consoles attached from elsewhere cost a call: doors listening for one while nobody types,
// a door and its attached console idle together, the caller's echo with a console attached beside
// the same door with none, the console's own echo beside the caller's, and --nodes among many calls
// beside --nodes with one.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "caller_moves.h"
#include "measurements.h"
#include "plain_programs.h"
#include "process_cost.h"
#include "pty_child.h"
#include "remote_call.h"
#include "scratch_directory.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kManyDoors = 64;
constexpr int kIdleSeconds = 10;
constexpr int kKeystrokes = 1000;

// The run directory of every door started while it lives: $XDG_RUNTIME_DIR/norvika-door, with
// XDG_RUNTIME_DIR pointed at a scratch directory (the doors get the bench's environment but
// their own NORVIKA_ variables).
class ScratchRunDirectory {
public:
    explicit ScratchRunDirectory(const std::string& name = "run") : scratch_(name) {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = old;
        ::setenv("XDG_RUNTIME_DIR", scratch_.path().c_str(), 1);
    }
    ~ScratchRunDirectory() {
        if (old_) ::setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
    }
    std::string path() const { return (scratch_.path() / "norvika-door").string(); }
    int sockets() const {
        int count = 0;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(path(), ignored))
            if (entry.is_socket()) ++count;
        return count;
    }

private:
    ScratchDirectory scratch_;
    std::optional<std::string> old_;
};

// Waits until none of the processes has used the CPU for 200 ms.
void WaitUntilIdle(const std::vector<pid_t>& pids) {
    auto total = [&] {
        unsigned long long sum = 0;
        for (pid_t pid : pids) sum += CostOf(pid).cpuNs;
        return sum;
    };
    unsigned long long last = total();
    for (int turn = 0; turn < 50; ++turn) {
        std::this_thread::sleep_for(200ms);
        unsigned long long now = total();
        if (now == last) return;
        last = now;
    }
}

unsigned long long Switches(const std::vector<pid_t>& pids) {
    unsigned long long sum = 0;
    for (pid_t pid : pids) sum += CostOf(pid).switches;
    return sum;
}

// The attaching program on a terminal of its own, read all along as a terminal would read it.
std::unique_ptr<PtyChild> AttachTo(pid_t door, const ScratchRunDirectory& run, const fs::path& where,
                                   const std::string& shown) {
    auto client = std::make_unique<PtyChild>(DOOR_EXECUTABLE, std::vector<std::string>{"--attach", std::to_string(door)},
                                             where.string(), std::vector<std::string>{"NORVIKA_RUN_DIR=" + run.path()});
    if (!client->waitFor(shown, 5000)) throw BenchFailure("the attached console did not show \"" + shown + "\"");
    return client;
}

// One keystroke, answer awaited, in microseconds; the attached console's terminal is read while
// the caller waits, as the sysop's terminal reads it.
double OneKeystroke(RemoteCall& call, PtyChild* console, char key, const std::string& answer) {
    auto start = Clock::now();
    call.send(std::string(1, key));
    call.expect(answer, 2000);
    double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (console) console->drain(0);
    return us;
}

double Keystroke(RemoteCall& call, PtyChild* console, int i) {
    std::this_thread::sleep_for(300us);
    char letter = static_cast<char>('a' + i % 26);
    double us = OneKeystroke(call, console, letter, std::string(1, letter));
    std::this_thread::sleep_for(300us);
    OneKeystroke(call, console, '\b', "\b \b");
    return us;
}

double Percentile(std::vector<double> samples, int percent) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() * static_cast<std::size_t>(percent) / 100];
}

void MeasureIdleListening(Table& table) {
    ScratchRunDirectory run;
    ScratchDirectory doors("listening");
    std::vector<std::unique_ptr<RemoteCall>> many;
    for (int node = 1; node <= kManyDoors; ++node) many.push_back(std::make_unique<RemoteCall>(doors.path(), node));
    std::vector<pid_t> pids;
    for (auto& call : many) {
        call->expect(" to continue <--");
        pids.push_back(call->pid());
    }
    WaitUntilIdle(pids);
    int sockets = run.sockets();
    unsigned long long before = Switches(pids);
    std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
    unsigned long long after = Switches(pids);
    table.add({"64 idle doors listening for a console: sockets", static_cast<double>(sockets), {}, kManyDoors, "sockets",
               Better::Equal});
    table.add({"64 idle doors listening for a console, 10 s: wake-ups", static_cast<double>(after - before), {}, 0.0,
               "in 10 s"});
}

void MeasureIdleAttached(Table& table) {
    ScratchRunDirectory run;
    ScratchDirectory doors("attached-idle");
    RemoteCall call(doors.path(), 1);
    call.expect(" to continue <--");
    auto console = AttachTo(call.pid(), run, doors.path(), "to continue <--");
    WaitUntilIdle({call.pid(), console->pid()});
    console->drain(0);
    ProcessCost doorBefore = CostOf(call.pid());
    ProcessCost consoleBefore = CostOf(console->pid());
    console->drain(kIdleSeconds * 1000);
    ProcessCost doorAfter = CostOf(call.pid());
    ProcessCost consoleAfter = CostOf(console->pid());
    table.add({"idle door, console attached, 10 s: door's wake-ups",
               static_cast<double>(doorAfter.switches - doorBefore.switches), {}, 0.0, "in 10 s"});
    table.add({"idle door, console attached, 10 s: console's wake-ups",
               static_cast<double>(consoleAfter.switches - consoleBefore.switches), {}, 0.0, "in 10 s"});
    table.add({"attached console's peak resident memory (VmHWM)",
               static_cast<double>(consoleAfter.residentPeakKiB) / 1024, {}, 8.0, "MiB"});
}

void MeasureEchoWithConsole(Table& table) {
    ScratchRunDirectory run;
    ScratchDirectory doors("attached-echo");
    RemoteCall plain(doors.path(), 1);
    RemoteCall watched(doors.path(), 2);
    EnterMainMenu(plain);
    EnterMainMenu(watched);
    auto console = AttachTo(watched.pid(), run, doors.path(), "Enter Choice >>>");
    plain.drain(100);
    watched.drain(100);
    console->drain(100);

    // Key by key in turn, so that both see the same machine.
    std::vector<double> none, attached;
    for (int i = 0; i < kKeystrokes; ++i) {
        none.push_back(Keystroke(plain, nullptr, i));
        attached.push_back(Keystroke(watched, console.get(), i));
    }
    double noneMedian = Percentile(none, 50), attachedMedian = Percentile(attached, 50);
    double none99 = Percentile(none, 99), attached99 = Percentile(attached, 99);
    table.add({"keystroke to echo, console attached: median", attachedMedian, noneMedian, 1.10 * noneMedian, "us"});
    table.add({"keystroke to echo, console attached: 99th percentile", attached99, none99, 1.10 * none99, "us"});
    if (console->wait(0) != -1) table.note("attached console: it ended during the echo measurement");
}

// Everything the terminal has been sent so far, without waiting.
void ReadAllWaiting(int master) {
    char buffer[4096];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || ::read(master, buffer, sizeof buffer) <= 0) return;
    }
}

// A key typed at the console's terminal, until its terminal has been sent what `shows` looks for:
// microseconds.
double KeyToItsTerminal(int master, char key, const std::function<bool(const std::string&)>& shows) {
    ReadAllWaiting(master);
    std::string got;
    auto start = Clock::now();
    if (::write(master, &key, 1) != 1) throw BenchFailure("write to the console's terminal");
    while (!shows(got)) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) throw BenchFailure("the console's terminal showed no echo within 2 s");
        char buffer[4096];
        ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) throw BenchFailure("the console's terminal closed");
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The sysop types at the main menu's prompt on the attached console: a letter, drawn on its own
// terminal, and the Backspace that rubs it out again. The letters are none that curses' codes for
// the terminal end with, so that the letter in what the terminal is sent is the echo.
double ConsoleKeystroke(RemoteCall& call, PtyChild& console, int i) {
    static const std::string kLetters = "aefgijkopquvwxyz";
    char letter = kLetters[static_cast<std::size_t>(i) % kLetters.size()];
    std::this_thread::sleep_for(300us);
    double us = KeyToItsTerminal(console.master(), letter,
                                 [&](const std::string& got) { return got.find(letter) != std::string::npos; });
    call.expect(std::string(1, letter), 2000);
    std::this_thread::sleep_for(300us);
    KeyToItsTerminal(console.master(), '\x7f', [](const std::string& got) { return !got.empty(); });
    call.expect("\b \b", 2000);
    return us;
}

// The least the attached console's path can take: the same hops with nothing else on them. A
// relay holds a pty's slave as the attaching program holds the sysop's terminal and passes its
// bytes over a socket to an echo, which sends them straight back, as the door sends its screen;
// the relay writes what comes back to the terminal.
[[noreturn]] void RelayForever(const std::string& slaveName, int socket) {
    int fd = OpenRawSlave(slaveName);
    char buffer[4096];
    for (;;) {
        pollfd looks[2] = {{fd, POLLIN, 0}, {socket, POLLIN, 0}};
        if (::poll(looks, 2, -1) < 0 && errno != EINTR) _exit(1);
        for (int i = 0; i < 2; ++i) {
            if (looks[i].revents == 0) continue;
            ssize_t n = ::read(looks[i].fd, buffer, sizeof buffer);
            if (n <= 0) _exit(0);
            if (::write(looks[1 - i].fd, buffer, static_cast<std::size_t>(n)) < 0) _exit(1);
        }
    }
}

class PlainRelay {
public:
    PlainRelay() {
        int pair[2];
        std::string slaveName;
        master_ = OpenPtyMaster(slaveName);
        if (master_ < 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
            throw BenchFailure("pty and socket for the plain relay");
        relay_ = ::fork();
        if (relay_ == 0) {
            ::close(pair[1]);
            RelayForever(slaveName, pair[0]);
        }
        echo_ = ::fork();
        if (echo_ == 0) {
            ::close(pair[0]);
            EchoForever(pair[1]);
        }
        ::close(pair[0]);
        ::close(pair[1]);
        for (int turn = 0; turn < 200; ++turn) {
            try {
                KeyToItsTerminal(master_, '.', [](const std::string& got) { return !got.empty(); });
                return;
            } catch (const BenchFailure&) {
            }
        }
        throw BenchFailure("the plain relay did not answer");
    }
    ~PlainRelay() {
        ::close(master_);
        for (pid_t pid : {relay_, echo_}) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
    int master() const { return master_; }

private:
    int master_ = -1;
    pid_t relay_ = -1;
    pid_t echo_ = -1;
};

double RelayKeystroke(PlainRelay& relay, int i) {
    char letter = static_cast<char>('a' + i % 26);
    std::this_thread::sleep_for(300us);
    return KeyToItsTerminal(relay.master(), letter,
                            [&](const std::string& got) { return got.find(letter) != std::string::npos; });
}

}  // namespace

// The console's own echo costs at most this much more than the plain relay of its hops, and its
// 99th percentile (which the machine's other work moves more) this much.
constexpr double kBesideRelayGoal = 1.05;
constexpr double kBeside99thGoal = 1.2;

void MeasureConsoleEcho(Table& table) {
    ScratchRunDirectory run;
    ScratchDirectory doors("console-echo");
    RemoteCall call(doors.path(), 1);
    EnterMainMenu(call);
    auto console = AttachTo(call.pid(), run, doors.path(), "Enter Choice >>>");
    call.drain(100);
    console->drain(100);

    PlainRelay relay;

    // The caller's keys, the console's and the plain relay's in turn, on the same door, so that all
    // see the same machine. The caller's echo makes a screen that goes to the console a moment
    // later: it is let through before the console's key, so that the console's echo is timed alone.
    std::vector<double> caller, sysop, plain;
    for (int i = 0; i < kKeystrokes; ++i) {
        caller.push_back(Keystroke(call, nullptr, i));
        console->drain(3);
        sysop.push_back(ConsoleKeystroke(call, *console, i));
        plain.push_back(RelayKeystroke(relay, i));
    }
    double callerMedian = Percentile(caller, 50), sysopMedian = Percentile(sysop, 50), plainMedian = Percentile(plain, 50);
    double sysop99 = Percentile(sysop, 99), plain99 = Percentile(plain, 99);
    // Its path has twice the hops of the caller's (terminal, attaching program, door and back): a
    // relay that does nothing but pass the bytes along them is the least it can take, and the
    // goals are set beside it. Beside the caller's own echo it is shown as it is.
    table.add({"attached console's keystroke to its own echo: median", sysopMedian, callerMedian, {}, "us"});
    table.add({"plain relay of the console's hops (pty, socket): median", plainMedian, callerMedian, {}, "us"});
    table.add({"attached console's echo beside the plain relay: median", sysopMedian, plainMedian, kBesideRelayGoal * plainMedian,
               "us"});
    table.add({"attached console's echo beside the relay: 99th pct.", sysop99, plain99, kBeside99thGoal * plain99, "us"});
    if (console->wait(0) != -1) table.note("attached console: it ended during the console's echo measurement");
}

namespace {

// One run of --nodes, its output to a pipe that is read to its end: milliseconds, and the lines.
double ListNodes(const ScratchRunDirectory& run, int& lines) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw BenchFailure("pipe for --nodes");
    std::string directory = "NORVIKA_RUN_DIR=" + run.path();
    auto start = Clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::putenv(directory.data());
        ::execl(DOOR_EXECUTABLE, DOOR_EXECUTABLE, "--nodes", static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(out[1]);
    std::string listing;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) listing.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw BenchFailure("--nodes did not end with status 0");
    lines = static_cast<int>(std::count(listing.begin(), listing.end(), '\n'));
    return ms;
}

}  // namespace

// --nodes among one call and among 64, the two listings in turn, so that both see the same machine:
// the one call in a run directory of its own, the 64 in another.
void MeasureNodesListing(Table& table) {
    constexpr int kRuns = 31;
    ScratchDirectory doors("nodes-listing");
    ScratchRunDirectory runOne("run-one");
    RemoteCall single(doors.path(), 1);
    single.expect(" to continue <--");
    ScratchRunDirectory runMany("run-many");
    std::vector<std::unique_ptr<RemoteCall>> calls;
    for (int node = 1; node <= kManyDoors; ++node) calls.push_back(std::make_unique<RemoteCall>(doors.path(), node));
    std::vector<pid_t> pids{single.pid()};
    for (auto& call : calls) {
        call->expect(" to continue <--");
        pids.push_back(call->pid());
    }
    WaitUntilIdle(pids);
    std::vector<double> one, many;
    for (int i = 0; i < kRuns; ++i) {
        for (auto [run, calls, samples] : {std::tuple{&runOne, 1, &one}, std::tuple{&runMany, kManyDoors, &many}}) {
            int lines = 0;
            samples->push_back(ListNodes(*run, lines));
            if (lines != calls + 1)
                throw BenchFailure("--nodes listed " + std::to_string(lines - 1) + " calls of " + std::to_string(calls));
        }
    }
    double oneMedian = Percentile(one, 50);
    table.add({"--nodes with 64 idle calls, median", Percentile(many, 50), oneMedian, 2.0 * oneMedian, "ms"});
}

void MeasureAttachedConsoles(Table& table) {
    MeasureIdleListening(table);
    MeasureIdleAttached(table);
    MeasureEchoWithConsole(table);
}

}  // namespace bench
