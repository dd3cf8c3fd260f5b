// The door's figures, each measured in this run beside its goal: `make bench`.
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "code_order.h"
#include "measurements.h"
#include "remote_call.h"
#include "table.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* only = nullptr;  // a measurement's name on the command line runs that one alone

// Runs one measurement; one that breaks off leaves a FAILED row and the others still run.
void Run(bench::Table& table, const char* name, void (*measure)(bench::Table&)) {
    if (only && std::string(only) != name) return;
    std::fprintf(stderr, "measuring: %s ...\n", name);
    auto start = Clock::now();
    try {
        measure(table);
    } catch (const std::exception& failure) {
        table.fail(name, failure.what());
    }
    char text[120];
    std::snprintf(text, sizeof text, "%s took %.1f s", name, std::chrono::duration<double>(Clock::now() - start).count());
    table.note(text);
}

}  // namespace

int main(int argc, char** argv) {
    // make code-order: the code a call runs, traced; no figures.
    if (argc == 3 && std::string(argv[1]) == "--trace-code") {
        try {
            bench::TraceCalledCode(argv[2]);
            return 0;
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "door_bench: %s\n", failure.what());
            return 1;
        }
    }
    if (argc > 1) only = argv[1];
    auto start = Clock::now();
    bench::Table table;
    Run(table, "idle doors", bench::MeasureIdleDoors);
    Run(table, "echo latency", bench::MeasureEchoLatency);
    Run(table, "telnet echo", bench::MeasureTelnetEcho);
    Run(table, "start-up", bench::MeasureStartUp);
    Run(table, "floor", bench::MeasureFloor);
    Run(table, "caller input", bench::MeasureCallerInput);
    Run(table, "main-menu writes", bench::MeasureMenuWrites);
    Run(table, "soak", bench::MeasureSoak);
    Run(table, "many nodes", bench::MeasureManyNodes);
    Run(table, "attached consoles", bench::MeasureAttachedConsoles);
    Run(table, "directory commands", bench::MeasureDirectoryCommands);
    Run(table, "console echo", bench::MeasureConsoleEcho);
    Run(table, "nodes listing", bench::MeasureNodesListing);
    Run(table, "probe", bench::MeasureProbe);

    std::printf("%s\n\n", bench::MachineDescription().c_str());
    table.print();
    std::printf("whole run: %.1f s; figures off their goal or failed: %d\n",
                std::chrono::duration<double>(Clock::now() - start).count(), table.misses());
    return 0;
}
