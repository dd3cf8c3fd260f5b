/*
 * Tries the directory's distinct telnet addresses and merges the outcomes into the seen file.
 * ProbeDirectory works in three steps: it collects the addresses, probes them without holding its
 * own lock, then opens and locks the directory again to write. The lists of addresses, targets and
 * results run in parallel, so their order must not change in between.
 */
#include "directory/probe_directory.h"

#include <set>
#include <vector>

#include "directory/directory_contents.h"
#include "directory/seen_file.h"
#include "directory/telnet_address.h"

namespace directory {

platform::ProbeTarget ProbeTargetOf(const std::string& address) {
    platform::ProbeTarget target{address, 23};
    std::size_t colon = address.rfind(':');
    if (colon == std::string::npos || address.find(':') != colon) return target;  // an IPv6 address has several
    unsigned port = 0;
    for (std::size_t k = colon + 1; k < address.size(); ++k) {
        // Testing the port before each multiplication keeps it below 655360, so a long row of
        // digits cannot overflow. The test after the loop catches a last digit that passes 65535.
        if (address[k] < '0' || address[k] > '9' || port > 65535) return target;
        port = port * 10 + static_cast<unsigned>(address[k] - '0');
    }
    if (colon + 1 == address.size() || port == 0 || port > 65535) return target;
    target.host = address.substr(0, colon);
    target.port = static_cast<std::uint16_t>(port);
    return target;
}

ProbeCounts ProbeDirectory(const std::string& directoryPath, const std::string& seenPath, platform::ProbeLimits limits,
                           std::int64_t now, LockWait lockWait, const platform::NameFiles& names) {
    ProbeCounts counts;
    DirectoryContents contents = ReadDirectoryContents(directoryPath, lockWait);
    counts.directoryExists = contents.exists;
    counts.entries = contents.entries.size();
    if (!contents.exists) return counts;
    std::vector<std::string> addresses;
    std::set<std::string> seen;
    // The set only filters repeats; the vector keeps the order of first appearance.
    for (const DirectoryEntry& entry : contents.entries)
        if (auto address = TelnetAddressIn(entry.field(Field::notes)); address && seen.insert(*address).second)
            addresses.push_back(*address);
    std::vector<platform::ProbeTarget> targets;
    targets.reserve(addresses.size());
    for (const std::string& address : addresses) targets.push_back(ProbeTargetOf(address));

    std::vector<platform::ProbeResult> results = platform::ProbeBoards(targets, limits, names);

    counts.tried = results.size();
    std::optional<DirectoryFile> file = OpenExistingDirectory(directoryPath, lockWait);
    if (!file) return counts;  // removed meanwhile: nothing to note it beside
    // Declared after `file`, so it is destroyed before it.
    DirectoryLock lock(*file, DirectoryLock::Kind::Shared);
    SeenRecords old = ReadSeenFile(seenPath);
    SeenRecords records;
    for (std::size_t k = 0; k < results.size(); ++k) {
        // An address tried before keeps its firstTried, and its lastAnswered unless it answers
        // now. A new one starts from zeros, which is how firstTried is known to be unset.
        SeenRecord record = old.count(addresses[k]) ? old[addresses[k]] : SeenRecord{};
        record.lastTried = now;
        if (record.firstTried == 0) record.firstTried = now;
        switch (results[k]) {
        case platform::ProbeResult::answered:
            record.lastAnswered = now;
            ++counts.answered;
            break;
        case platform::ProbeResult::refused: ++counts.refused; break;
        case platform::ProbeResult::silent: ++counts.silent; break;
        case platform::ProbeResult::noSuchName: ++counts.noSuchName; break;
        case platform::ProbeResult::unreachable: ++counts.unreachable; break;
        }
        records[addresses[k]] = record;
    }
    WriteSeenFile(seenPath, records);
    return counts;
}

}  // namespace directory
