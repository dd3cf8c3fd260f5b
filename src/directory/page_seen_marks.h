#pragma once
// What the web page shows of --probe's work: each board's seen mark from NORVIKA.SEEN (answered,
// no answer since, never tried), given to the page only when a probe has run beside the directory.
#include <functional>
#include <optional>
#include <string>

#include "directory/directory_entry.h"
#include "directory/html_page.h"
#include "directory/seen_file.h"

namespace directory {

// The mark of one board's state: "answered 2027-01-03" answering, "no answer since 2026-11-02" not
// answering, "never tried"; nothing for an entry without a telnet address.
std::optional<SeenMark> SeenMarkOf(const BoardSeen& seen);

// The page's `seenOf` from the seen file at `seenPath`, read once now; unset when there is no such
// file, so a directory never probed shows neither the marks nor the "answering" filter.
std::function<std::optional<SeenMark>(const DirectoryEntry&)> PageSeenMarks(const std::string& seenPath = kSeenFileName);

}  // namespace directory
