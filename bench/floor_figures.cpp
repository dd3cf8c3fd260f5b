// The door beside the floor: a plain C program started as the door is for a remote call, that
// sends its first bytes and echoes its line (bench/floor/door_floor.c). Start-up to the caller's
// first byte, peak resident memory, hang-up to exit and the system calls of a keystroke, each
// measured for both in the same run, in turn.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "caller_moves.h"
#include "measurements.h"
#include "process_cost.h"
#include "remote_call.h"
#include "scratch_directory.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kRuns = 51;
constexpr int kMemoryRuns = 5;
constexpr int kCountedKeys = 200;
constexpr double kStartUpGoal = 1.10;
constexpr double kMemoryGoal = 1.20;
constexpr double kHangUpGoal = 1.3;
// A keystroke echoed costs the floor a poll, a read and a write.
constexpr double kCallsPerKeyGoal = 3;

const CalledProgram kDoor{};
const CalledProgram kFloor{FLOOR_EXECUTABLE};

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

bool IsDoor(const CalledProgram& program) { return program.path == kDoor.path; }

// Until the program has sent its first bytes: the door's title screen to its prompt, the floor's
// one line. Milliseconds from its start to the first byte.
double FirstByte(RemoteCall& call, const CalledProgram& program) {
    pollfd p{call.master(), POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) throw BenchFailure("nothing came within 5 s of the start");
    double ms = Milliseconds(Clock::now() - call.startedAt());
    if (IsDoor(program)) call.expect(" to continue <--");
    else call.expect("\r\n");
    return ms;
}

// Waits until the process sleeps (it is back in its wait), and a moment more.
void UntilAsleep(pid_t pid) {
    for (int turn = 0; turn < 1000; ++turn) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        std::size_t close = text.rfind(')');
        if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S') break;
        std::this_thread::sleep_for(1ms);
    }
    std::this_thread::sleep_for(5ms);
}

// The caller's line hangs up and SIGHUP comes: milliseconds until the program has ended.
double HangUpToExit(RemoteCall& call) {
    auto start = Clock::now();
    call.hangUpWithSignal();
    if (call.wait(5000) == -1) throw BenchFailure("the program did not end within 5 s of the hang-up");
    return Milliseconds(Clock::now() - start);
}

// A letter and the backspace that rubs it out, each echoed: the door at its main menu's prompt.
void TypeKeys(RemoteCall& call, const CalledProgram& program, int keys) {
    for (int i = 0; i < keys; ++i) {
        char letter = static_cast<char>('a' + i % 26);
        std::this_thread::sleep_for(300us);
        call.send(std::string(1, letter));
        call.expect(std::string(1, letter), 5000);
        std::this_thread::sleep_for(300us);
        call.send("\b");
        call.expect(IsDoor(program) ? "\b \b" : "\b", 5000);
    }
}

// One call to the door's main menu (the floor's first line) with keys typed there: the peak
// resident memory in KiB once they are echoed.
double PeakResident(const ScratchDirectory& directory, const CalledProgram& program) {
    RemoteCall call(directory.path(), 1, {}, program);
    FirstByte(call, program);
    if (IsDoor(program)) {
        call.send("\r");
        call.expect(kMainMenuPrompt);
        call.drain(50);
    }
    TypeKeys(call, program, 20);
    UntilAsleep(call.pid());
    double kib = static_cast<double>(CostOf(call.pid()).residentPeakKiB);
    call.hangUp();
    call.wait(5000);
    return kib;
}

// The system calls of a call under strace -c, by name: started, at its prompt, keys typed, hung up.
std::map<std::string, double> CountCalls(const ScratchDirectory& directory, const CalledProgram& program, int keys) {
    std::string summary = (directory.path() / "calls.txt").string();
    CalledProgram traced = program;
    traced.wrapper = {"strace", "-f", "-c", "-o", summary};
    {
        RemoteCall call(directory.path(), 1, {}, traced);
        if (IsDoor(program)) {
            call.expect(" to continue <--", 20000);
            call.send("\r");
            call.expect(kMainMenuPrompt, 20000);
            call.drain(300);
        } else {
            call.expect("\r\n", 20000);
        }
        TypeKeys(call, program, keys);
        call.drain(300);
        call.hangUp();
        if (call.wait(20000) != 0) throw BenchFailure("a call under strace did not end with status 0 (is strace there?)");
    }
    // % time, seconds, usecs/call, calls, [errors,] syscall
    std::map<std::string, double> calls;
    std::ifstream in(summary);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) words.push_back(word);
        if (words.size() < 5 || words.back() == "total" || words.back() == "syscall") continue;
        if (words[0].find_first_not_of("0123456789.") != std::string::npos) continue;
        calls[words.back()] = std::stod(words[3]);
    }
    if (calls.empty()) throw BenchFailure("strace counted nothing (" + summary + ")");
    return calls;
}

// The calls of `keys` keystrokes (a letter and a backspace each count as one) beside a call with
// none: per keystroke, in all and by name.
std::pair<double, std::string> CallsPerKeystroke(const ScratchDirectory& directory, const CalledProgram& program) {
    auto without = CountCalls(directory, program, 0);
    auto with = CountCalls(directory, program, kCountedKeys);
    double total = 0;
    std::string byName;
    for (const auto& [name, count] : with) {
        double extra = (count - (without.count(name) ? without.at(name) : 0)) / (2.0 * kCountedKeys);
        total += extra;
        if (extra >= 0.05) {
            char text[64];
            std::snprintf(text, sizeof text, "%s%s %.2f", byName.empty() ? "" : ", ", name.c_str(), extra);
            byName += text;
        }
    }
    return {total, byName};
}

}  // namespace

void MeasureFloor(Table& table) {
    ScratchDirectory directory("floor");
    std::vector<double> doorStart, floorStart, doorHangUp, floorHangUp;
    for (int run = 0; run < kRuns; ++run) {
        for (const CalledProgram* program : {&kFloor, &kDoor}) {
            RemoteCall call(directory.path(), 1, {}, *program);
            double started = FirstByte(call, *program);
            UntilAsleep(call.pid());
            double ended = HangUpToExit(call);
            (IsDoor(*program) ? doorStart : floorStart).push_back(started);
            (IsDoor(*program) ? doorHangUp : floorHangUp).push_back(ended);
        }
    }
    std::vector<double> doorPeak, floorPeak;
    for (int run = 0; run < kMemoryRuns; ++run) {
        floorPeak.push_back(PeakResident(directory, kFloor) / 1024);
        doorPeak.push_back(PeakResident(directory, kDoor) / 1024);
    }
    double floorStartMedian = Median(floorStart), floorHangUpMedian = Median(floorHangUp);
    double floorPeakMedian = Median(floorPeak);
    table.add({"start-up to the caller's first byte, beside the floor", Median(doorStart), floorStartMedian,
               kStartUpGoal * floorStartMedian, "ms"});
    table.add({"peak resident memory, headless remote call (VmHWM)", Median(doorPeak), floorPeakMedian,
               kMemoryGoal * floorPeakMedian, "MiB"});
    table.add({"hang-up to exit, with SIGHUP, beside the floor", Median(doorHangUp), floorHangUpMedian,
               kHangUpGoal * floorHangUpMedian, "ms"});
    try {
        auto [floorCalls, floorNames] = CallsPerKeystroke(directory, kFloor);
        auto [doorCalls, doorNames] = CallsPerKeystroke(directory, kDoor);
        table.add({"system calls per keystroke echoed (strace)", doorCalls, floorCalls, kCallsPerKeyGoal, "calls"});
        table.note("system calls per keystroke: the door " + doorNames + "; the floor " + floorNames);
    } catch (const BenchFailure& failure) {
        table.fail("system calls per keystroke echoed (strace)", failure.what());
    }
}

}  // namespace bench
