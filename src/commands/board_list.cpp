#include "commands/board_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "platform/terminal/terminal_text.h"
#include "platform/terminal/terminal_width.h"
#include "directory/syncterm_list.h"
#include "directory/telnet_address.h"
#include "commands/directory_command_line.h"
#include "commands/entry_assignments.h"
#include "commands/entry_text.h"
#include "commands/json_reader.h"

namespace commands {
namespace {

std::string Megabytes(std::uint64_t bytes) { return std::to_string(bytes / (1024 * 1024)) + " MB"; }

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO, which may never end";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a plain file";
}

// Reads the descriptor to its end, refusing more than the largest list; `expected` bytes are made
// room for at once.
std::string ReadAll(int descriptor, const std::string& named, std::size_t expected = 0) {
    std::string bytes;
    bytes.reserve(expected + 1);
    char piece[64 * 1024];
    for (;;) {
        ssize_t got = ::read(descriptor, piece, sizeof piece);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw CommandRefused("cannot read " + named + ": " + std::strerror(errno) + "; nothing imported");
        if (got == 0) return bytes;
        bytes.append(piece, static_cast<std::size_t>(got));
        if (bytes.size() > kLargestBoardList)
            throw CommandRefused(named + " is larger than " + Megabytes(kLargestBoardList) +
                                 ", far more than a board's list; nothing imported");
    }
}

// These two look at every byte without a branch, so that the compiler takes many at a time.
bool HasControlByte(std::string_view text) {
    unsigned char control = 0;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        control |= (byte < 0x20) | (byte == 0x7F);
    }
    return control != 0;
}

// Whether the text is ASCII from blank to tilde only: in code page 437 it is itself.
bool IsPrintableAscii(std::string_view text) {
    unsigned char other = 0;
    for (char c : text) other |= static_cast<unsigned char>(static_cast<unsigned char>(c) - 0x20) >= 0x5F;
    return other == 0;
}

// Why an entry cannot be taken as it stands; empty when it can.
std::string UnfitnessOf(const directory::DirectoryEntry& entry) {
    if (Unpadded(entry.field(directory::Field::bbsName)).empty()) return "it has no name";
    for (const NamedField& named : NamedFields())
        if (HasControlByte(entry.field(named.field))) return std::string("its ") + named.name + " holds control bytes";
    return "";
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Why the bytes are not records of a NORVIKA.DAT; empty when they are.
std::string WhyNotRecords(std::string_view bytes) {
    if (bytes.size() % directory::kRecordSize != 0)
        return "not a whole number of " + std::to_string(directory::kRecordSize) + "-byte records";
    for (std::size_t k = 0; k * directory::kRecordSize < bytes.size(); ++k) {
        directory::DirectoryEntry entry;
        std::copy_n(bytes.data() + k * directory::kRecordSize, directory::kRecordSize, entry.bytes.begin());
        for (const NamedField& named : NamedFields())
            if (HasControlByte(entry.field(named.field)))
                return "control bytes in the " + std::string(named.name) + " of what would be record " + std::to_string(k + 1);
    }
    return "";
}

BoardList RecordsOf(std::string_view bytes) {
    BoardList list;
    list.kind = "records of a NORVIKA.DAT";
    std::size_t whole = bytes.size() / directory::kRecordSize;
    for (std::size_t k = 0; k < whole; ++k) {
        ListedBoard board;
        board.number = k + 1;
        std::copy_n(bytes.data() + k * directory::kRecordSize, directory::kRecordSize, board.entry.bytes.begin());
        board.unfit = UnfitnessOf(board.entry);
        list.boards.push_back(std::move(board));
    }
    return list;
}

// The keys --list --json writes beside the fields: read back, they are no stray names.
bool IsListKey(std::string_view name) {
    return name == "number" || name == "telnet" || name == "shown" || name == "last_tried" || name == "last_answered";
}

const NamedField* FieldNamed(std::string_view name) {
    for (const NamedField& named : NamedFields())
        if (name == named.name) return &named;
    return nullptr;
}

void NoteStrayName(BoardList& list, std::vector<std::string>& seen, const std::string& name) {
    if (FieldNamed(name) || IsListKey(name) || std::find(seen.begin(), seen.end(), name) != seen.end()) return;
    seen.push_back(name);
    ++list.strayNameCount;
    if (list.strayNames.size() < kMostStrayNamesKept) list.strayNames.push_back(name);
}

// Sets the field from its UTF-8 text; empty, or why it cannot be taken.
std::string TakeField(directory::DirectoryEntry& entry, const NamedField& named, const std::string& utf8) {
    if (IsPrintableAscii(utf8)) {
        directory::SetField(entry, named.field, utf8);
        return "";
    }
    if (HasControlByte(utf8)) return std::string("its ") + named.name + " holds control bytes";
    try {
        directory::SetField(entry, named.field, FieldValueOf(named.field, utf8));
    } catch (const CommandMisused&) {
        return std::string("its ") + named.name + " is not UTF-8 text";
    }
    return "";
}

ListedBoard BoardOf(const JsonValue& value, std::uint64_t number) {
    ListedBoard board;
    board.number = number;
    if (value.kind != JsonValue::Kind::object) {
        board.unfit = "it is not an object of fields";
        return board;
    }
    for (const NamedField& named : NamedFields()) {
        const JsonValue* field = value.member(named.name);
        if (!field || field->kind == JsonValue::Kind::null) continue;
        std::optional<std::string> decimal;
        if (field->kind == JsonValue::Kind::number) {
            // A number where text belongs ("baud": 2400) is the text it is written as.
            decimal = DecimalTextOf(field->text);
            if (!decimal) {
                board.unfit = std::string("its ") + named.name + " is a number too long to write out";
                return board;
            }
        } else if (field->kind != JsonValue::Kind::string) {
            board.unfit = std::string("its ") + named.name + " is neither text nor a number";
            return board;
        }
        board.unfit = TakeField(board.entry, named, decimal ? *decimal : field->text);
        if (!board.unfit.empty()) return board;
    }
    board.unfit = UnfitnessOf(board.entry);
    return board;
}

// The list's entries are made boards as the reader reads them, each kept no longer than that.
BoardList JsonListOf(std::string_view text) {
    BoardList list;
    list.kind = "JSON";
    std::vector<std::string> seen;
    std::vector<std::string> namesBefore;  // the members' names of the entry before
    JsonItemTaker take = [&](const JsonValue& item, std::size_t k) {
        list.boards.push_back(BoardOf(item, k + 1));
        // Entries written by one program name their members alike: a name the entry before had in
        // the same place was noted with it.
        for (std::size_t m = 0; m < item.members.size(); ++m) {
            const std::string& name = item.members[m].name;
            if (m < namesBefore.size() && namesBefore[m] == name) continue;
            NoteStrayName(list, seen, name);
            if (m < namesBefore.size()) namesBefore[m] = name;
            else namesBefore.push_back(name);
        }
        namesBefore.resize(item.members.size());
    };
    JsonValue document = ReadJson(text, "entries", &take);
    const JsonValue* entries = &document;
    if (document.kind == JsonValue::Kind::object) entries = document.member("entries");
    if (!entries || entries->kind != JsonValue::Kind::array)
        throw CommandRefused("the JSON holds no list of entries (an \"entries\" array, as --list --json writes); nothing imported");
    return list;
}

// CSV as RFC 4180 writes it: records of cells split by commas, ended by CR LF (or LF alone); a cell
// in double quotes may hold commas, line ends and doubled quotes.
struct CsvError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class CsvReader {
public:
    explicit CsvReader(std::string_view text) : text_(text) {}

    bool atEnd() const { return at_ >= text_.size(); }
    std::size_t line() const { return line_; }

    // The next record's cells; throws CsvError for a quote out of place.
    std::vector<std::string> record() {
        std::vector<std::string> cells(1);
        for (;;) {
            if (atEnd()) return cells;
            char c = text_[at_++];
            if (c == ',') {
                cells.emplace_back();
            } else if (c == '\n' || (c == '\r' && (atEnd() || text_[at_] == '\n'))) {
                if (c == '\r') ++at_;
                ++line_;
                return cells;
            } else if (c == '"' && cells.back().empty()) {
                quoted(cells.back());
            } else if (c == '"') {
                throw CsvError("a quote inside a cell that does not start with one");
            } else {
                cells.back() += c;
            }
        }
    }

private:
    void quoted(std::string& cell) {
        std::size_t opened = line_;
        for (;;) {
            if (atEnd()) throw CsvError("the quoted cell that starts on line " + std::to_string(opened) + " is never closed");
            char c = text_[at_++];
            if (c == '\n') ++line_;
            if (c != '"') {
                cell += c;
                continue;
            }
            if (!atEnd() && text_[at_] == '"') {
                cell += '"';
                ++at_;
                continue;
            }
            if (atEnd() || text_[at_] == ',' || text_[at_] == '\n' || text_[at_] == '\r') return;
            throw CsvError("text after the closing quote of a cell");
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
};

// A header cell as the field it names: blanks around it and case aside, as a spreadsheet writes "Name".
std::string HeaderName(const std::string& cell) {
    std::size_t first = cell.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    std::string name = cell.substr(first, cell.find_last_not_of(" \t") + 1 - first);
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return FieldNamed(lower) || IsListKey(lower) ? lower : name;
}

// About as many boards as JSON's bound on values lets a list hold: some 50 MB of them in memory.
constexpr std::size_t kMostCsvBoards = 250'000;

// The list as CSV when its first line names at least one field; nothing when it names none.
std::optional<BoardList> CsvListOf(std::string_view text) {
    CsvReader reader(text);
    std::vector<std::string> header;
    try {
        header = reader.record();
    } catch (const CsvError&) {
        return std::nullopt;
    }
    std::vector<const NamedField*> columns;
    bool namesAField = false, namesTheName = false;
    for (const std::string& cell : header) {
        const NamedField* named = FieldNamed(HeaderName(cell));
        columns.push_back(named);
        namesAField = namesAField || named;
        namesTheName = namesTheName || (named && named->field == directory::Field::bbsName);
    }
    if (!namesAField) return std::nullopt;
    if (!namesTheName)
        throw CommandRefused("the list is CSV whose header line names no name column; nothing imported");
    BoardList list;
    list.kind = "CSV";
    std::vector<std::string> seen;
    for (const std::string& cell : header) NoteStrayName(list, seen, HeaderName(cell));
    try {
        while (!reader.atEnd()) {
            std::size_t line = reader.line();
            std::vector<std::string> cells = reader.record();
            if (cells.size() == 1 && cells[0].empty()) continue;  // a blank line
            if (list.boards.size() == kMostCsvBoards)
                throw CommandRefused("the list is CSV of more than " + std::to_string(kMostCsvBoards) +
                                     " boards, far more than a board's list; nothing imported");
            ListedBoard board;
            board.number = list.boards.size() + 1;
            if (cells.size() > columns.size()) {
                board.unfit = "its line " + std::to_string(line) + " has " + std::to_string(cells.size()) +
                              " cells, the header names " + std::to_string(columns.size());
            }
            for (std::size_t k = 0; k < cells.size() && k < columns.size() && board.unfit.empty(); ++k)
                if (columns[k]) board.unfit = TakeField(board.entry, *columns[k], cells[k]);
            if (board.unfit.empty()) board.unfit = UnfitnessOf(board.entry);
            list.boards.push_back(std::move(board));
        }
    } catch (const CsvError& error) {
        throw CommandRefused("the list is not valid CSV at line " + std::to_string(reader.line()) + ": " + error.what() +
                             "; nothing imported");
    }
    return list;
}

std::string LowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// A dialing directory's section as an entry: its name, and its address in the notes as
// telnet://host[:port] before its comment.
ListedBoard DialingBoardOf(const directory::DialingEntry& dialing, std::uint64_t number) {
    ListedBoard board;
    board.number = number;
    const NamedField& nameField = *FieldNamed("name");
    const NamedField& notesField = *FieldNamed("notes");
    board.unfit = TakeField(board.entry, nameField, dialing.name);
    if (!board.unfit.empty()) return board;
    if (HasControlByte(dialing.comment) || HasControlByte(dialing.address)) {
        board.unfit = "it holds control bytes";
        return board;
    }
    if (!dialing.connectionType.empty() && LowerCase(dialing.connectionType) != "telnet") {
        board.unfit = "its connection is " + dialing.connectionType + ", not telnet";
        return board;
    }
    std::string host = dialing.address;
    std::optional<std::uint16_t> port = dialing.port;
    if (dialing.portWritten && !port) {
        board.unfit = "its Port= is not a port number";
        return board;
    }
    // "bbs.example.org:2323" in the address, as some lists write it.
    if (std::size_t colon = host.rfind(':'); !dialing.portWritten && colon != std::string::npos && host.find(':') == colon) {
        std::string digits = host.substr(colon + 1);
        unsigned value = 0;
        bool fits = !digits.empty() && digits.size() <= 5;
        for (char c : digits) {
            fits = fits && c >= '0' && c <= '9';
            if (fits) value = value * 10 + static_cast<unsigned>(c - '0');
        }
        if (fits && value >= 1 && value <= 65535) {
            port = static_cast<std::uint16_t>(value);
            host.resize(colon);
        }
    }
    if (host.empty()) {
        board.unfit = "it has no address";
        return board;
    }
    std::string address = LowerCase(host) + (port && *port != 23 ? ":" + std::to_string(*port) : "");
    std::string notes = "telnet://" + address + (dialing.comment.empty() ? "" : " " + dialing.comment);
    board.unfit = TakeField(board.entry, notesField, notes);
    if (!board.unfit.empty()) return board;
    std::optional<std::string> kept = directory::TelnetAddressIn(board.entry.field(directory::Field::notes));
    if (!kept || *kept != address) {
        board.unfit = "its address " + host + " is not a host name or IPv4 address the notes can hold";
        return board;
    }
    board.unfit = UnfitnessOf(board.entry);
    return board;
}

BoardList DialingDirectoryOf(std::string_view bytes) {
    BoardList list;
    list.kind = "a SyncTERM dialing directory";
    std::vector<directory::DialingEntry> entries = directory::ReadDialingDirectory(bytes);
    list.boards.reserve(entries.size());
    for (std::size_t k = 0; k < entries.size(); ++k) list.boards.push_back(DialingBoardOf(entries[k], k + 1));
    return list;
}

// What bytes that are no list look like: their size, why they are no records, their first line.
std::string Looks(std::string_view bytes, const std::string& whyNotRecords) {
    if (bytes.empty()) return "the list is empty; nothing imported";
    constexpr std::size_t kLongestLineShown = 40;
    std::string_view line = bytes.substr(0, bytes.find_first_of("\r\n"));
    bool cut = line.size() > kLongestLineShown;
    if (cut) {
        line = line.substr(0, kLongestLineShown);
        while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80) line.remove_suffix(1);
        if (!line.empty() && static_cast<unsigned char>(line.back()) >= 0xC0) line.remove_suffix(1);
    }
    return "neither JSON nor NORVIKA.DAT records: " + std::to_string(bytes.size()) + " bytes, " + whyNotRecords +
           "; the first line reads '" + platform::PrintableForTerminal(line) + (cut ? "...'" : "'") +
           " (a CSV list starts with a line naming its fields, such as name,phone,notes); nothing imported";
}

}  // namespace

std::string ReadBoardListBytes(const std::string& source, const std::string& named) {
    if (source == "-") {
        if (platform::IsTerminal(STDIN_FILENO))
            throw CommandRefused("standard input is a terminal: give a list through a pipe, such as "
                                 "curl -s URL | norvika-door --import -; nothing imported");
        return ReadAll(STDIN_FILENO, "standard input");
    }
    int descriptor = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) throw CommandRefused("cannot open " + named + ": " + std::strerror(errno) + "; nothing imported");
    struct Closer {
        int descriptor;
        ~Closer() { ::close(descriptor); }
    } closer{descriptor};
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        throw CommandRefused("cannot read " + named + ": " + std::strerror(errno) + "; nothing imported");
    if (!S_ISREG(status.st_mode))
        throw CommandRefused(named + " is " + KindOf(status.st_mode) + ": give a list's file, or - for standard input; nothing imported");
    if (static_cast<std::uint64_t>(status.st_size) > kLargestBoardList)
        throw CommandRefused(named + " holds " + Megabytes(static_cast<std::uint64_t>(status.st_size)) + ", more than the " +
                             Megabytes(kLargestBoardList) + " of the largest list taken; nothing imported");
    return ReadAll(descriptor, named, static_cast<std::size_t>(status.st_size));
}

BoardList ReadBoardList(const std::string& bytes) {
    std::string_view text = bytes;
    bool marked = text.starts_with(kByteOrderMark);
    if (marked) text.remove_prefix(kByteOrderMark.size());
    // A record file's first bytes are a board's name, which cannot start with a byte-order mark.
    std::string whyNotRecords = marked ? "a UTF-8 byte-order mark at the start" : WhyNotRecords(bytes);
    // Whole records hold no line ends, so a list of lines whose first is a "[name]" is no records.
    // (The dialing directory's reader skips the byte-order mark itself.)
    if (!whyNotRecords.empty() && directory::IsDialingDirectory(bytes)) return DialingDirectoryOf(bytes);
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && (text[first] == '{' || text[first] == '[')) {
        try {
            return JsonListOf(text);
        } catch (const JsonError& error) {
            // A record file whose first board's name starts with a bracket ("[Elite]") is records.
            if (whyNotRecords.empty()) return RecordsOf(bytes);
            throw CommandRefused(std::string("the list is ") + error.what() + "; nothing imported");
        }
    }
    if (!bytes.empty() && whyNotRecords.empty()) return RecordsOf(bytes);
    if (std::optional<BoardList> csv = CsvListOf(text)) return *csv;
    throw CommandRefused(Looks(text, whyNotRecords));
}

}  // namespace commands
