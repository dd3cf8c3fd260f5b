// norvika-door --list [--json] [--dir DIR]: the directory's entries and its free places, as a
// table for the sysop or as JSON for a web page or a script. On a terminal the table fits its width:
// the widest columns give way and a field cut short ends in a mark; to a pipe it is printed whole.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/terminal_width.h"
#include "directory/capacity.h"
#include "directory/directory_contents.h"
#include "directory/seen_file.h"
#include "directory/telnet_address.h"
#include "commands/directory_command_line.h"
#include "commands/entry_text.h"
#include "commands/json_text.h"
#include "commands/command_table.h"

namespace commands {
namespace {

using directory::DirectoryContents;
using directory::DirectoryEntry;
using directory::Field;

// The table's columns: the number, then every field but the notes, which have a line of their own.
constexpr std::size_t kColumns = 6;

void Print(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

std::string UpperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return text;
}

std::string PaddedTo(std::string text, std::size_t columns, std::size_t width) {
    return text + std::string(width > columns ? width - columns : 0, ' ');
}

// The columns of the terminal standard output is, or nothing for a pipe or a file.
std::optional<std::size_t> TerminalWidth() { return platform::TerminalColumns(STDOUT_FILENO); }

// Narrows the widest columns, one column at a time, until a row fits `width` or every column is as
// narrow as its heading (a terminal narrower still wraps the rows). The board's name, which a sysop
// reads the list by, gives way last: only when every other column is as narrow as it goes.
void FitColumns(std::array<std::size_t, kColumns>& widths, std::size_t numberWidth, std::size_t width) {
    const auto& fields = NamedFields();
    constexpr std::size_t kNameColumn = 0;  // the fields' first
    auto rowWidth = [&] {
        std::size_t total = numberWidth;
        for (std::size_t w : widths) total += 2 + w;
        return total;
    };
    auto narrowest = [&](std::size_t c) { return std::max<std::size_t>(std::string_view(fields[c].name).size(), 2); };
    while (rowWidth() > width) {
        std::size_t widest = kColumns;
        for (std::size_t c = 0; c < kColumns; ++c)
            if (c != kNameColumn && widths[c] > narrowest(c) && (widest == kColumns || widths[c] > widths[widest])) widest = c;
        if (widest == kColumns && widths[kNameColumn] > narrowest(kNameColumn)) widest = kNameColumn;
        if (widest == kColumns) return;
        --widths[widest];
    }
}

// The table goes out in pieces of about this size, a write each: a table of thousands of rows is a
// few dozen writes from a buffer that stays small.
constexpr std::size_t kOutputPiece = 64 * 1024;

// A buffer that each row is written straight into, sent on whenever a piece is full.
class RowBuffer {
public:
    // `mostRow`: the most bytes one row can take.
    explicit RowBuffer(std::size_t mostRow) : bytes_(new char[kOutputPiece + mostRow]), end_(bytes_.get()) {}
    RowBuffer(const RowBuffer&) = delete;
    RowBuffer& operator=(const RowBuffer&) = delete;
    ~RowBuffer() { send(); }

    // Where the next row goes, with room for the most a row takes.
    char* next() {
        if (static_cast<std::size_t>(end_ - bytes_.get()) >= kOutputPiece) send();
        return end_;
    }
    void wrote(char* end) { end_ = end; }

private:
    void send() {
        std::fwrite(bytes_.get(), 1, static_cast<std::size_t>(end_ - bytes_.get()), stdout);
        end_ = bytes_.get();
    }

    std::unique_ptr<char[]> bytes_;
    char* end_;
};

// Blanks eight at a time: the buffer has kSlack bytes of room past any row for the last eight.
constexpr std::size_t kSlack = 8;
char* PutBlanks(char* out, std::size_t count) {
    constexpr char kBlanks[kSlack] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    for (std::size_t done = 0; done < count; done += kSlack) std::memcpy(out + done, kBlanks, kSlack);
    return out + count;
}

// The length of a field without its padding blanks, most of a field being its padding: eight bytes
// at a time from the end, the last word that is not all blanks telling how many of it are.
std::size_t UnpaddedLength(const char* field, std::size_t width) {
    static_assert(std::endian::native == std::endian::little, "the last byte in memory is the word's highest");
    constexpr std::uint64_t kBlanks = 0x2020202020202020;
    while (width >= sizeof kBlanks) {
        std::uint64_t word;
        std::memcpy(&word, field + width - sizeof word, sizeof word);
        if (std::uint64_t others = word ^ kBlanks; others != 0)
            return width - static_cast<std::size_t>(std::countl_zero(others)) / 8;
        width -= sizeof word;
    }
    while (width > 0 && field[width - 1] == ' ') --width;
    return width;
}

// A field in its column: cut short with a mark when it is wider; at most 3 bytes a column.
char* PutCell(char* out, std::string_view value, std::size_t width, bool utf8) {
    if (value.size() > width) {
        out = PutForTerminal(out, value.substr(0, width - 1), utf8);
        if (!utf8) {
            *out++ = '~';
            return out;
        }
        constexpr std::string_view kEllipsis = "\u2026";  // HORIZONTAL ELLIPSIS
        std::memcpy(out, kEllipsis.data(), kEllipsis.size());
        return out + kEllipsis.size();
    }
    out = PutForTerminal(out, value, utf8);
    return PutBlanks(out, width - value.size());
}

// A row's number, right-aligned in its column, counted up in decimal digits rather than divided out.
class RowNumber {
public:
    explicit RowNumber(std::size_t width) : width_(width) { std::memset(digits_, ' ', sizeof digits_); }
    // The next number: 1 first.
    void next() {
        std::size_t at = sizeof digits_;
        while (at > 0 && digits_[at - 1] == '9') digits_[--at] = '0';
        digits_[at - 1] = digits_[at - 1] == ' ' ? '1' : static_cast<char>(digits_[at - 1] + 1);
    }
    char* put(char* out) const {
        std::memcpy(out, digits_ + sizeof digits_ - width_, width_);
        return out + width_;
    }

private:
    char digits_[20];  // right-aligned, blanks before
    std::size_t width_;
};

// The longest state of a board's address is "no answer since 2027-01-03"; room for more.
constexpr std::size_t kMostStateText = 64;

// The rows are written straight from the records: each field's length is found once, in the pass
// that sizes the columns, and no field is copied on its way to the output.
void PrintTable(const DirectoryContents& contents, const std::vector<directory::BoardSeen>& seen, bool utf8) {
    const auto& fields = NamedFields();
    const std::size_t count = contents.entries.size();
    std::array<directory::FieldLayout, kColumns + 1> layouts{};
    for (std::size_t c = 0; c <= kColumns; ++c) layouts[c] = directory::LayoutOf(fields[c].field);
    // Every field's unpadded length, notes last, record by record.
    std::vector<std::uint8_t> lengths(count * (kColumns + 1));
    std::array<std::size_t, kColumns> widths{};
    for (std::size_t c = 0; c < kColumns; ++c) widths[c] = std::string_view(fields[c].name).size();
    for (std::size_t k = 0; k < count; ++k) {
        const char* record = contents.entries[k].bytes.data();
        std::uint8_t* length = &lengths[k * (kColumns + 1)];
        for (std::size_t c = 0; c <= kColumns; ++c)
            length[c] = static_cast<std::uint8_t>(UnpaddedLength(record + layouts[c].offset, layouts[c].width));
        for (std::size_t c = 0; c < kColumns; ++c) widths[c] = std::max<std::size_t>(widths[c], length[c]);
    }
    const std::size_t numberWidth = std::to_string(count).size();
    std::optional<std::size_t> terminalWidth = TerminalWidth();
    if (terminalWidth) FitColumns(widths, numberWidth, *terminalWidth);
    std::string heading = PaddedTo("#", 1, numberWidth);
    for (std::size_t c = 0; c < kColumns; ++c)
        heading += "  " + PaddedTo(UpperCase(fields[c].name), std::string_view(fields[c].name).size(), widths[c]);
    Print("");
    Print(heading.substr(0, heading.find_last_not_of(' ') + 1));

    constexpr std::string_view kBelowCapacity = "  -- calls show no entry below this line --\n";
    const std::size_t capacity = static_cast<std::size_t>(directory::DirectoryCapacity());
    // The notes are folded under the row, at the terminal's width.
    const std::size_t indent = numberWidth + 2;
    const std::size_t notesWidth = layouts[kColumns].width;
    const std::size_t fold = terminalWidth && *terminalWidth > indent + 10 ? *terminalWidth - indent : 0;  // 0: none
    std::size_t mostRow = numberWidth + kBelowCapacity.size() + numberWidth + 1;
    for (std::size_t w : widths) mostRow += 2 + kMostTerminalBytesPerByte * w;
    mostRow += kMostTerminalBytesPerByte * notesWidth + notesWidth * (indent + 1);
    mostRow += indent + kMostStateText + 1;
    RowBuffer buffer(mostRow + kSlack);
    RowNumber number(numberWidth);
    for (std::size_t k = 0; k < count; ++k) {
        char* out = buffer.next();
        if (k == capacity) {
            out = PutBlanks(out, numberWidth);
            std::memcpy(out, kBelowCapacity.data(), kBelowCapacity.size());
            out += kBelowCapacity.size();
        }
        const char* record = contents.entries[k].bytes.data();
        const std::uint8_t* length = &lengths[k * (kColumns + 1)];
        char* row = out;
        number.next();
        out = number.put(out);
        for (std::size_t c = 0; c < kColumns; ++c) {
            *out++ = ' ';
            *out++ = ' ';
            out = PutCell(out, std::string_view(record + layouts[c].offset, length[c]), widths[c], utf8);
        }
        while (out > row && out[-1] == ' ') --out;
        *out++ = '\n';
        std::string_view notes(record + layouts[kColumns].offset, length[kColumns]);
        const std::size_t step = fold > 0 ? fold : notes.size() + 1;
        for (std::size_t from = 0; from < notes.size(); from += step) {
            out = PutBlanks(out, indent);
            out = PutForTerminal(out, notes.substr(from, step), utf8);
            *out++ = '\n';
        }
        // What the probe saw of its telnet address, under its notes (of the entries calls show).
        if (std::string state = k < seen.size() ? directory::SeenStateText(seen[k]) : ""; !state.empty()) {
            out = PutBlanks(out, indent);
            std::size_t length = std::min(state.size(), kMostStateText);
            std::memcpy(out, state.data(), length);
            out += length;
            *out++ = '\n';
        }
        buffer.wrote(out);
    }
}

// What the probe saw of the entries calls show. Records past the capacity, which no call shows, are
// listed without it, so that a file of thousands of them costs no look at each one's notes.
std::vector<directory::BoardSeen> SeenStatesOfShown(const std::vector<directory::DirectoryEntry>& entries) {
    std::size_t shown = std::min(entries.size(), static_cast<std::size_t>(directory::DirectoryCapacity()));
    return directory::ReadSeenStates({entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(shown)},
                                     directory::kSeenFileName);
}

void PrintList(const DirectoryContents& contents) {
    std::string where = DirectoryFileWhere();
    if (!contents.exists) {
        Print("No " + where + " yet: " + EntriesText(0) + ", " + FreePlacesText(contents.freePlaces()) + ".");
        return;
    }
    std::string summary = where + ": " + EntriesText(contents.wholeRecords) + ", " +
                          FreePlacesText(contents.freePlaces()) + ".";
    const bool overCapacity = contents.wholeRecords > static_cast<std::uint64_t>(directory::DirectoryCapacity());
    if (overCapacity) summary += " Calls show only entries 1 to " + std::to_string(directory::DirectoryCapacity()) + ".";
    Print(summary);
    if (overCapacity) Print(OverCapacityLine(contents.wholeRecords));
    if (!contents.entries.empty())
        PrintTable(contents, SeenStatesOfShown(contents.entries), LocaleIsUtf8());
    if (contents.wholeRecords > contents.entries.size())
        Print("... and " + std::to_string(contents.wholeRecords - contents.entries.size()) + " more records, not listed.");
    if (contents.tornTailBytes > 0)
        Print("\n" + std::string(directory::kDirectoryFileName) + " ends in " + std::to_string(contents.tornTailBytes) +
              " bytes of a torn record, which calls skip: norvika-door --check --repair cuts them.");
}

void PrintJson(const DirectoryContents& contents) {
    std::error_code error;
    std::filesystem::path file = std::filesystem::absolute(directory::kDirectoryFileName, error);
    JsonDocument document;
    document["file"] = file.string();
    document["exists"] = contents.exists;
    document["capacity"] = directory::DirectoryCapacity();
    document["count"] = contents.wholeRecords;
    document["free"] = contents.freePlaces();
    document["tornTailBytes"] = contents.tornTailBytes;
    JsonDocument& entries = document["entries"] = JsonDocument::array();
    std::vector<directory::BoardSeen> seen = directory::ReadSeenStates(contents.entries, directory::kSeenFileName);
    auto timeOrNull = [](std::int64_t seconds) {
        return seconds == 0 ? JsonDocument(nullptr) : JsonDocument(directory::IsoTime(seconds));
    };
    for (std::size_t k = 0; k < contents.entries.size(); ++k) {
        JsonDocument entry;
        entry["number"] = k + 1;
        entry["last_tried"] = timeOrNull(seen[k].lastTried);
        entry["last_answered"] = timeOrNull(seen[k].lastAnswered);
        for (const NamedField& named : NamedFields())
            entry[named.name] = Cp437ForJson(Unpadded(contents.entries[k].field(named.field)));
        // The seen states found each entry's telnet address already.
        if (!seen[k].address.empty()) entry["telnet"] = seen[k].address;
        entry["shown"] = k < static_cast<std::size_t>(directory::DirectoryCapacity());
        entries.push_back(std::move(entry));
    }
    Print(WrittenJson(document));
}


int ListDirectory(const CommandArguments& arguments) {
    return RunDirectoryCommand({"--list", {"--json"}, 0, "", [](const DirectoryCommandLine& line) {
                                    DirectoryContents contents = directory::ReadDirectoryContents(
                                        directory::kDirectoryFileName, CommandLockWait("--list"));
                                    if (line.flags.count("--json")) PrintJson(contents);
                                    else PrintList(contents);
                                    return kCommandDone;
                                }},
                               arguments);
}

}  // namespace

extern const DoorCommand kListCommand{"--list [--json] [--dir DIR]", "the entries and the free places (or as JSON)", ListDirectory};

}  // namespace commands
