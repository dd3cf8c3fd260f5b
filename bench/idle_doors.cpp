// Doors waiting at a prompt: what they cost while nobody types.
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "measurements.h"
#include "process_cost.h"
#include "pty_child.h"
#include "remote_call.h"
#include "scratch_directory.h"

namespace bench {
namespace {

using namespace std::chrono_literals;

constexpr int kManyDoors = 64;
constexpr double kIdleSeconds = 10;

// Waits until none of the processes has used the CPU for 100 ms: they have all reached their wait.
void WaitUntilIdle(const std::vector<pid_t>& pids) {
    auto total = [&] {
        unsigned long long sum = 0;
        for (pid_t pid : pids) sum += CostOf(pid).cpuNs;
        return sum;
    };
    unsigned long long last = total();
    for (int turn = 0; turn < 50; ++turn) {
        std::this_thread::sleep_for(100ms);
        unsigned long long now = total();
        if (now == last) return;
        last = now;
    }
}

struct Spent {
    double sharePercent;
    double wakeupsPerSecond;
};

Spent Between(const ProcessCost& before, const ProcessCost& after) {
    return {100.0 * static_cast<double>(after.cpuNs - before.cpuNs) / (kIdleSeconds * 1e9),
            static_cast<double>(after.switches - before.switches) / kIdleSeconds};
}

}  // namespace

void MeasureIdleDoors(Table& table) {
    ScratchDirectory localDirectory("idle-local");
    ScratchDirectory remoteDirectory("idle-remote");
    ScratchDirectory manyDirectory("idle-many");

    // The local door's console is its terminal; a headless console draws nothing there, so the
    // door is known to be at its prompt when it has stopped using the CPU.
    PtyChild local(DOOR_EXECUTABLE, {"LOCAL"}, localDirectory.path().string());
    bool drawn = local.waitFor("continue", 300);
    RemoteCall remote(remoteDirectory.path(), 1);
    remote.expect(" to continue <--");
    std::vector<std::unique_ptr<RemoteCall>> many;
    for (int node = 1; node <= kManyDoors; ++node) many.push_back(std::make_unique<RemoteCall>(manyDirectory.path(), node));
    for (auto& call : many) call->expect(" to continue <--");

    std::vector<pid_t> pids{local.pid(), remote.pid()};
    for (auto& call : many) pids.push_back(call->pid());
    WaitUntilIdle(pids);

    // All of them wait in the same ten seconds; each is measured on its own.
    ProcessCost localBefore = CostOf(local.pid());
    ProcessCost remoteBefore = CostOf(remote.pid());
    std::vector<ProcessCost> manyBefore;
    for (auto& call : many) manyBefore.push_back(CostOf(call->pid()));
    // The local door's terminal is read meanwhile, as a sysop's terminal would read what it draws.
    local.drain(static_cast<int>(kIdleSeconds * 1000));
    ProcessCost localAfter = CostOf(local.pid());
    ProcessCost remoteAfter = CostOf(remote.pid());
    Spent manySpent{0, 0};
    for (std::size_t i = 0; i < many.size(); ++i) {
        Spent one = Between(manyBefore[i], CostOf(many[i]->pid()));
        manySpent.sharePercent += one.sharePercent;
        manySpent.wakeupsPerSecond += one.wakeupsPerSecond;
    }
    Spent localSpent = Between(localBefore, localAfter);
    Spent remoteSpent = Between(remoteBefore, remoteAfter);

    table.add({"idle local door at a prompt, 10 s: CPU share of a core", localSpent.sharePercent, {}, 0.01, "%"});
    table.add({"idle local door at a prompt: wake-ups", localSpent.wakeupsPerSecond, {}, 1.0, "per s"});
    table.add({"idle remote door (pty) at a prompt, 10 s: CPU share", remoteSpent.sharePercent, {}, 0.01, "%"});
    table.add({"idle remote door (pty) at a prompt: wake-ups", remoteSpent.wakeupsPerSecond, {}, 1.0, "per s"});
    table.add({"64 idle remote doors, 10 s: CPU share together", manySpent.sharePercent, {}, 0.5, "%"});
    table.add({"64 idle remote doors: wake-ups per door", manySpent.wakeupsPerSecond / kManyDoors, {}, 1.0, "per s"});
    table.add({"peak resident memory of one door (local, VmHWM)", static_cast<double>(localAfter.residentPeakKiB) / 1024,
               {}, 4.0, "MiB"});
    table.add({"peak resident memory of one headless remote door (VmHWM)",
               static_cast<double>(remoteAfter.residentPeakKiB) / 1024, {}, 1.7, "MiB"});
    if (!drawn) table.note("idle local door: its console is headless (nothing drawn on its terminal); measured once it "
                           "had stopped using the CPU at its title prompt");
}

}  // namespace bench
