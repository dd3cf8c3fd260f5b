#pragma once
// --probe: every telnet address of the directory tried once, and what was seen noted in
// NORVIKA.SEEN beside it. Only the directory's own addresses are tried, each once however many
// entries write it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/system/board_probe.h"
#include "directory/directory_file.h"

namespace directory {

struct ProbeCounts {
    bool directoryExists = false;
    std::size_t entries = 0;     // whole records read
    std::size_t tried = 0;       // distinct addresses
    std::size_t answered = 0;
    std::size_t refused = 0;
    std::size_t silent = 0;
    std::size_t noSuchName = 0;
    std::size_t unreachable = 0;
};

// "bbs.example.org:2323" as host and port; port 23 when none is written.
platform::ProbeTarget ProbeTargetOf(const std::string& address);

// Reads the directory under its shared lock, tries its addresses with the lock let go, then, under
// the shared lock again, writes the seen file (`seenPath`, beside the directory) with a line for
// each address tried at `now` (seconds since 1970): the lines of addresses the directory no longer
// holds go. A missing directory tries nothing and writes nothing.
ProbeCounts ProbeDirectory(const std::string& directoryPath, const std::string& seenPath, platform::ProbeLimits limits,
                           std::int64_t now, LockWait lockWait = PlainLockWait(),
                           const platform::NameFiles& names = {});

}  // namespace directory
