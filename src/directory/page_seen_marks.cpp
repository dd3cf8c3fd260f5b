/*
 * Turns the seen file's records into the marks that the rows of the page ask for, one entry at a
 * time.
 */
#include "directory/page_seen_marks.h"

#include <utility>

namespace directory {

std::optional<SeenMark> SeenMarkOf(const BoardSeen& seen) {
    switch (seen.state) {
    case BoardState::noAddress: return std::nullopt;
    case BoardState::neverTried: return SeenMark{SeenState::neverTried, SeenStateText(seen)};
    case BoardState::answered: return SeenMark{SeenState::answering, SeenStateText(seen)};
    case BoardState::silent: return SeenMark{SeenState::notAnswering, SeenStateText(seen)};
    }
    return std::nullopt;
}

std::function<std::optional<SeenMark>(const DirectoryEntry&)> PageSeenMarks(const std::string& seenPath) {
    std::optional<SeenRecords> records = ReadSeenFileIfThere(seenPath);
    if (!records) return {};
    // The function owns the records, moved into it, so it stays valid after this call; copying the
    // function copies them too.
    return [records = std::move(*records)](const DirectoryEntry& entry) { return SeenMarkOf(SeenOf(entry, records)); };
}

}  // namespace directory
