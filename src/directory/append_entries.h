#pragma once
// Entries from another board's list appended to the directory: those it does not have yet, up to
// its capacity, in one write under the exclusive lock, so that nodes adding at the same time never
// fill a record twice or pass the capacity, and no node sees part of the import.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "directory/directory_entry.h"
#include "directory/directory_file.h"
#include "directory/same_board.h"

namespace directory {

enum class AppendOutcome {
    Added,
    AlreadyHere,  // the same board as entry `sameAs` of the directory
    Repeated,     // the same board as candidate `sameAs` (from 1) before it
    NoPlace,      // the directory is full
};

struct CandidateOutcome {
    AppendOutcome outcome = AppendOutcome::NoPlace;
    std::uint64_t sameAs = 0;
    SameBy sameBy = SameBy::name;
    std::uint64_t number = 0;  // the entry's number once added
};

struct AppendReport {
    std::vector<CandidateOutcome> outcomes;  // one per candidate, in their order
    std::uint64_t recordsBefore = 0;
    std::uint64_t added = 0;
};

// Appends the candidates the directory lacks (see SameBoard), after its whole records and over a
// torn tail, as an add does. With `dryRun`, finds the same outcomes and writes nothing (and creates
// no file). A read-only file is error 70.
AppendReport AppendNewEntries(const std::string& path, const std::vector<DirectoryEntry>& candidates, bool dryRun,
                              LockWait lockWait = PlainLockWait());

}  // namespace directory
