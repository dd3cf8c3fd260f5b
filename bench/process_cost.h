#pragma once
// What a running process has cost so far, read from /proc.
#include <sys/types.h>

namespace bench {

struct ProcessCost {
    unsigned long long cpuNs = 0;     // time on a CPU (schedstat)
    unsigned long long switches = 0;  // context switches, voluntary and not: each is a wake-up or a preemption
    unsigned long long residentPeakKiB = 0;  // VmHWM
    unsigned long long residentKiB = 0;      // VmRSS
    unsigned long long stackKiB = 0;         // VmStk
};
ProcessCost CostOf(pid_t pid);

// Read and write system calls the process has made (the "syscr" and "syscw" of /proc/<pid>/io).
struct IoCalls {
    unsigned long long reads = 0;
    unsigned long long writes = 0;
};
IoCalls IoCallsOf(pid_t pid);

}  // namespace bench
