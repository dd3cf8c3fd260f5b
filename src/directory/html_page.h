#pragma once
// The directory as a web page for the board's site: one self-contained HTML5 document in UTF-8.
// Its heading says whose list it is, how many boards it holds and when it was written; on a wide
// screen the boards are one table, on a narrow one a card each (CSS alone). A small inline script,
// allowed by the page's Content-Security-Policy through its hash, filters the boards as the visitor
// types (or from `#q=WORDS` in the address) and sorts them by a column; without it the page is
// whole all the same. Every field's text is escaped. Written beside its old copy and renamed into
// place, as the bulletins are.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/clock.h"
#include "directory/bulletin_file.h"
#include "directory/directory_entry.h"
#include "directory/directory_file.h"

namespace directory {

// What was last seen of a board when its telnet address was tried.
enum class SeenState {
    answering,     // it answered when last tried
    notAnswering,  // it has not answered since some day
    neverTried,    // nobody has tried it yet
};

struct SeenMark {
    SeenState state = SeenState::neverTried;
    std::string text;  // as the page shows it, in UTF-8: "answered 2027-01-03", "no answer since 2026-11-02"
};

// What the page says besides the entries.
struct PageOptions {
    std::string title = "BBS listing";  // the page's title and heading, in UTF-8
    std::string written;                // when the page was written, ISO 8601 with the zone (see WrittenAt)
    // A dialing directory of the same boards beside the page, as a relative link; empty for none.
    std::string dialingDirectory;
    // The seen state of an entry, nothing for an entry never to be tried (no telnet address). Unset
    // for a page without seen states: then it has neither the marks nor the "answering" filter.
    std::function<std::optional<SeenMark>(const DirectoryEntry&)> seenOf;
};

// The title a page takes from the text a sysop wrote (configuration line 1 or --title): UTF-8 as it
// is, other bytes as code page 437, control characters and surrounding blanks dropped; "BBS
// listing" when nothing is left.
std::string PageTitleOf(std::string_view written);

// A reading of the clock as ISO 8601 with its offset from UTC: "2027-01-03T19:06:22+01:00".
std::string WrittenAt(const platform::LocalTime& time);

// The page's link to a dialing directory written for it: the list's path relative to the page's
// folder ("boards.lst", "lists/boards.lst", "../boards.lst"), every byte but letters, digits and
// "-._~/" percent-encoded; both paths are taken from the current folder.
std::string DialingDirectoryLink(const std::string& pagePath, const std::string& listPath);

// The page of the entries, in their order.
std::string HtmlPageOf(const std::vector<DirectoryEntry>& entries, const PageOptions& options);

// Writes the page of the entries calls show (none without a directory) to `path`, refused as a
// bulletin path is refused, and never over the directory file or one of `otherFilesInUse`. The
// entries written.
int WriteHtmlPage(DirectoryFile* directory, const std::string& path, std::vector<FileInUse> otherFilesInUse,
                  const PageOptions& options);

}  // namespace directory
