/*
 * Turns lines of probe times into a map keyed by telnet address and back, and judges from that map
 * how an entry's board stands. Reading goes from bytes to lines to words to seconds, and a line
 * that fails a step is dropped while the others are kept. Writing formats the whole map as text
 * and hands it to ReplacementFile. The number 0 means never throughout, so a board's state follows
 * from comparing its last try with its last answer.
 */
#include "directory/seen_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/system/system_error.h"
#include "platform/system/text_file.h"
#include "directory/replacement_file.h"
#include "directory/telnet_address.h"

namespace directory {
namespace {

constexpr std::string_view kNever = "-";

std::string TimeText(std::int64_t seconds) { return seconds == 0 ? std::string(kNever) : IsoTime(seconds); }

// The inverse of TimeText: "-" gives 0, while a word that is no time gives nothing, so the caller
// can tell never from a spoiled line.
std::optional<std::int64_t> TimeOf(std::string_view word) {
    if (word == kNever) return 0;
    return ParseIsoTime(word);
}

}  // namespace

std::string IsoTime(std::int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc {};
    ::gmtime_r(&t, &utc);
    // Room for six ints at their widest, 11 characters each, with the separators and the closing
    // zero, so nothing is cut even for far-off years.
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

// The first ten characters are YYYY-MM-DD as long as the year has four digits.
std::string IsoDate(std::int64_t seconds) { return IsoTime(seconds).substr(0, 10); }

std::optional<std::int64_t> ParseIsoTime(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SSZ
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    // Reads a run of digits, or gives -1 for anything else, which the range checks below refuse.
    // The length was checked first, so the fixed positions lie inside the text.
    auto number = [text](std::size_t at, std::size_t digits) -> int {
        int value = 0;
        for (std::size_t k = at; k < at + digits; ++k) {
            if (text[k] < '0' || text[k] > '9') return -1;
            value = value * 10 + (text[k] - '0');
        }
        return value;
    };
    int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    // Second 60 is let through for a leap second; timegm carries it over, so 23:59:60 becomes
    // midnight of the next day.
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 60)
        return std::nullopt;
    std::tm utc {};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    std::time_t seconds = ::timegm(&utc);
    // 1970-01-01T00:00:00Z would be 0, which the records use for never, so it is refused along
    // with a failed conversion.
    if (seconds <= 0) return std::nullopt;
    return static_cast<std::int64_t>(seconds);
}

SeenRecords ReadSeenFile(const std::string& path) { return ReadSeenFileIfThere(path).value_or(SeenRecords{}); }

std::optional<SeenRecords> ReadSeenFileIfThere(const std::string& path) {
    SeenRecords records;
    // O_NONBLOCK keeps the open from waiting for a writer if the path is a pipe, and O_NOCTTY
    // keeps a terminal from becoming the process's own.
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) {
        // Only a missing file means that there are no records; other failures are thrown, so that
        // an unreadable file isn't taken for an empty one.
        if (errno == ENOENT) return std::nullopt;
        throw platform::SystemError(platform::SystemError::Step::Open, "open", path, errno);
    }
    std::string bytes;
    char piece[16 * 1024];
    while (bytes.size() < kLargestSeenFile) {
        ssize_t got = ::read(descriptor, piece, sizeof piece);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // Saved before close, which may change errno.
            int error = errno;
            ::close(descriptor);
            throw platform::SystemError(platform::SystemError::Step::Read, "read", path, error);
        }
        if (got == 0) break;
        bytes.append(piece, static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    std::string_view text(bytes);
    // At the limit the last line may be incomplete, so the text ends after its last newline.
    // Without a newline rfind gives npos, npos + 1 is 0, and nothing is left.
    if (text.size() >= kLargestSeenFile) text = text.substr(0, text.rfind('\n') + 1);  // no line cut short
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // For a last line without a newline this goes one past the size, which ends the loop.
        start = end + 1;
        if (line.starts_with('#')) continue;
        std::vector<std::string_view> words = platform::Words(line);
        // Words after the fourth are ignored.
        if (words.size() < 4 || words[0].size() > 260) continue;
        auto tried = TimeOf(words[1]), answered = TimeOf(words[2]), first = TimeOf(words[3]);
        if (!tried || !answered || !first) continue;
        // When an address appears twice, the later line wins.
        records[std::string(words[0])] = SeenRecord{*tried, *answered, *first};
    }
    return records;
}

std::string SeenFileText(const SeenRecords& records) {
    std::string text =
        "# NORVIKA.SEEN: what norvika-door --probe saw of each telnet address of NORVIKA.DAT (UTC; - for never)\n"
        "# ADDRESS LAST-TRIED LAST-ANSWERED FIRST-TRIED\n";
    // The map is sorted by address, so equal records always give the same text.
    for (const auto& [address, record] : records)
        text += address + " " + TimeText(record.lastTried) + " " + TimeText(record.lastAnswered) + " " +
                TimeText(record.firstTried) + "\n";
    return text;
}

// The order matters: the contents must be complete on the disk before the rename. If a step throws
// earlier, the destructor removes the temporary file and the old one stays.
void WriteSeenFile(const std::string& path, const SeenRecords& records) {
    ReplacementFile file(path);
    file.write(SeenFileText(records));
    file.complete();
    file.replaceOld();
}

BoardSeen SeenOf(const DirectoryEntry& entry, const SeenRecords& records) {
    BoardSeen seen;
    std::optional<std::string> address = TelnetAddressIn(entry.field(Field::notes));
    if (!address) return seen;
    seen.address = *address;
    auto found = records.find(*address);
    // A record without a last try counts as never tried, whatever its other times say.
    if (found == records.end() || found->second.lastTried == 0) {
        seen.state = BoardState::neverTried;
        return seen;
    }
    const SeenRecord& record = found->second;
    seen.lastTried = record.lastTried;
    seen.lastAnswered = record.lastAnswered;
    // An answer at or after the last try means that this try succeeded. Tried on 3 January and
    // last answered on 2 November gives silent since 2 November; with no answer at all, silence
    // counts from the first try.
    if (record.lastAnswered != 0 && record.lastAnswered >= record.lastTried) {
        seen.state = BoardState::answered;
    } else {
        seen.state = BoardState::silent;
        seen.silentSince = record.lastAnswered != 0 ? record.lastAnswered
                                                    : (record.firstTried != 0 ? record.firstTried : record.lastTried);
    }
    return seen;
}

std::vector<BoardSeen> SeenStatesOf(const std::vector<DirectoryEntry>& entries, const SeenRecords& records) {
    std::vector<BoardSeen> states;
    states.reserve(entries.size());
    for (const DirectoryEntry& entry : entries) states.push_back(SeenOf(entry, records));
    return states;
}

std::vector<BoardSeen> ReadSeenStates(const std::vector<DirectoryEntry>& entries, const std::string& seenPath) {
    return SeenStatesOf(entries, ReadSeenFile(seenPath));
}

std::string SeenStateText(const BoardSeen& seen) {
    switch (seen.state) {
    case BoardState::noAddress: return "";
    case BoardState::neverTried: return "never tried";
    case BoardState::answered: return "answered " + IsoDate(seen.lastAnswered);
    case BoardState::silent:
        return "no answer since " + IsoDate(seen.silentSince);
    }
    // Reached only by a value outside the enum; the switch has no default, so that compilers can
    // warn about a state left out.
    return "";
}

}  // namespace directory
