#pragma once
// NORVIKA.SEEN, beside NORVIKA.DAT: when each of the directory's telnet addresses was last tried by
// --probe and when it last answered. A text file of one line per address,
//     ADDRESS LAST-TRIED LAST-ANSWERED FIRST-TRIED
// the times in UTC as ISO 8601 ("2027-01-03T19:00:05Z"), "-" for never; lines that start with "#"
// are comments. It is written beside itself and renamed into place, as the bulletins are, so a
// reader sees it whole without a lock. NORVIKA.DAT itself never changes for it.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "directory/directory_entry.h"

namespace directory {

inline const char* const kSeenFileName = "NORVIKA.SEEN";

// A file far larger than 999 boards' lines is read no further than this.
constexpr std::size_t kLargestSeenFile = 1024 * 1024;

// Seconds since 1970 in UTC; 0 for never.
struct SeenRecord {
    std::int64_t lastTried = 0;
    std::int64_t lastAnswered = 0;
    std::int64_t firstTried = 0;
    bool operator==(const SeenRecord&) const = default;
};

// By telnet address, as the `telnet` field of --list --json writes it ("bbs.example.org:2323").
using SeenRecords = std::map<std::string, SeenRecord>;

// "2027-01-03T19:00:05Z"; "2027-01-03" for the date alone.
std::string IsoTime(std::int64_t seconds);
std::string IsoDate(std::int64_t seconds);
// The seconds of an IsoTime; nothing for anything else.
std::optional<std::int64_t> ParseIsoTime(std::string_view text);

// The records of the file; a missing file holds none, a line that is not one is skipped.
SeenRecords ReadSeenFile(const std::string& path = kSeenFileName);
// The same, but nothing for a missing file: no probe has run beside the directory.
std::optional<SeenRecords> ReadSeenFileIfThere(const std::string& path = kSeenFileName);
std::string SeenFileText(const SeenRecords& records);
// Writes the records beside the file and renames them into place.
void WriteSeenFile(const std::string& path, const SeenRecords& records);

// What is known of one entry's board, for the tools and the web page.
enum class BoardState {
    noAddress,   // the entry's notes hold no telnet address: nothing is tried
    neverTried,  // no probe has tried its address yet
    answered,    // its address answered when it was last tried
    silent,      // it did not answer when last tried
};

struct BoardSeen {
    BoardState state = BoardState::noAddress;
    std::string address;            // the telnet address, empty with noAddress
    std::int64_t lastTried = 0;     // 0: never
    std::int64_t lastAnswered = 0;  // 0: never
    // With silent: since when it has not answered (its last answer, else its first try).
    std::int64_t silentSince = 0;
};

// One entry's state from the records.
BoardSeen SeenOf(const DirectoryEntry& entry, const SeenRecords& records);
// Each entry's state, in the entries' order, from the records.
std::vector<BoardSeen> SeenStatesOf(const std::vector<DirectoryEntry>& entries, const SeenRecords& records);
// The same from the file beside the directory (NORVIKA.SEEN of the current folder unless named).
std::vector<BoardSeen> ReadSeenStates(const std::vector<DirectoryEntry>& entries,
                                      const std::string& seenPath = kSeenFileName);

// "answered 2027-01-03", "no answer since 2026-11-02" (its last answer, else its first try), "never
// tried"; empty without an address.
std::string SeenStateText(const BoardSeen& seen);

}  // namespace directory
