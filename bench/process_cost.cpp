/*
 * Reads a process's costs from Linux's /proc text files. CPU time, switches and calls are running
 * totals, so a caller subtracts two readings; the memory figures stand alone.
 */
#include <fstream>
#include <sstream>
#include <string>

#include "process_cost.h"

namespace bench {

ProcessCost CostOf(pid_t pid) {
    ProcessCost cost;
    std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
    // The first field of schedstat is the time spent on the CPU, in nanoseconds.
    sched >> cost.cpuNs;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        std::istringstream fields(line);
        std::string key;
        unsigned long long value = 0;
        fields >> key >> value;
        // The two kinds are summed: 120 voluntary and 3 nonvoluntary switches give 123.
        if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") cost.switches += value;
        if (key == "VmHWM:") cost.residentPeakKiB = value;
        if (key == "VmRSS:") cost.residentKiB = value;
        if (key == "VmStk:") cost.stackKiB = value;
    }
    return cost;
}

IoCalls IoCallsOf(pid_t pid) {
    IoCalls calls;
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    unsigned long long value = 0;
    while (io >> key >> value) {
        if (key == "syscr:") calls.reads = value;
        if (key == "syscw:") calls.writes = value;
    }
    return calls;
}

}  // namespace bench
