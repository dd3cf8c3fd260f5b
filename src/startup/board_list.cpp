/*
 * Turns the bytes of a traded list into numbered boards, where an entry that cannot be taken stays
 * in the list with its reason. ReadBoardListBytes fetches the bytes under a size limit, and
 * ReadBoardList picks one of three readers by how the content begins. Trouble with the source or
 * with the JSON as a whole throws CommandRefused, while trouble with one entry goes into its unfit
 * text and reading goes on. Nothing is kept between calls.
 */
#include "startup/board_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "directory/syncterm_list.h"
#include "directory/telnet_address.h"
#include "startup/directory_command.h"
#include "startup/entry_assignments.h"
#include "startup/entry_text.h"
#include "startup/json_reader.h"

namespace startup {
namespace {

// The division drops the remainder: 2621440 bytes read as "2 MB".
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
    // The expected size is just a hint: a file that has grown since it was measured is still read
    // to its end, within the limit below.
    bytes.reserve(expected + 1);
    char piece[64 * 1024];
    for (;;) {
        ssize_t got = ::read(descriptor, piece, sizeof piece);
        // A signal that interrupts the read is no failure, so the read is tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw CommandRefused("cannot read " + named + ": " + std::strerror(errno) + "; nothing imported");
        if (got == 0) return bytes;
        bytes.append(piece, static_cast<std::size_t>(got));
        // Tested after each piece, so an endless pipe is refused at most 64 KB past the limit.
        if (bytes.size() > kLargestBoardList)
            throw CommandRefused(named + " is larger than " + Megabytes(kLargestBoardList) +
                                 ", far more than a board's list; nothing imported");
    }
}

// The cast matters where char is signed: byte 0x82 would be -126 there and pass for a control
// byte.
bool HasControlByte(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// Why an entry cannot be taken as it stands; empty when it can.
std::string UnfitnessOf(const directory::DirectoryEntry& entry) {
    // The name is tested first, so a board with no name and a control byte elsewhere is reported
    // as nameless.
    if (Unpadded(entry.field(directory::Field::bbsName)).empty()) return "it has no name";
    for (const NamedField& named : NamedFields())
        if (HasControlByte(entry.field(named.field))) return std::string("its ") + named.name + " holds control bytes";
    return "";
}

// With records of 166 bytes, 400 bytes give two boards and a torn tail of 68, which is counted but
// not made into a board. Empty input gives an empty list.
BoardList RecordsOf(const std::string& bytes) {
    BoardList list;
    std::size_t whole = bytes.size() / directory::kRecordSize;
    list.tornTailBytes = bytes.size() % directory::kRecordSize;
    for (std::size_t k = 0; k < whole; ++k) {
        ListedBoard board;
        board.number = k + 1;
        std::copy_n(bytes.data() + k * directory::kRecordSize, directory::kRecordSize, board.entry.bytes.begin());
        board.unfit = UnfitnessOf(board.entry);
        list.boards.push_back(std::move(board));
    }
    return list;
}

// Stops at the first bad field, so an unfit board holds just the fields set before it. A missing
// or null member leaves its field as a new entry has it.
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
        if (field->kind != JsonValue::Kind::string) {
            board.unfit = std::string("its ") + named.name + " is not a string";
            return board;
        }
        // This tests the whole JSON text before it becomes a field value; UnfitnessOf sees no more
        // than the entry kept.
        if (HasControlByte(field->text)) {
            board.unfit = std::string("its ") + named.name + " holds control bytes";
            return board;
        }
        directory::SetField(board.entry, named.field, FieldValueOf(named.field, field->text));
    }
    board.unfit = UnfitnessOf(board.entry);
    return board;
}

BoardList JsonListOf(const std::string& bytes) {
    JsonValue document;
    try {
        document = ReadJson(bytes);
    } catch (const JsonError& error) {
        throw CommandRefused(std::string("the list is ") + error.what() + "; nothing imported");
    }
    // Points into document, which must outlive it. Both a bare array and an object with an
    // "entries" array are accepted; an object without that member leaves a null pointer, caught
    // below.
    const JsonValue* entries = &document;
    if (document.kind == JsonValue::Kind::object) entries = document.member("entries");
    if (!entries || entries->kind != JsonValue::Kind::array)
        throw CommandRefused("the JSON holds no list of entries (an \"entries\" array, as --list --json writes); nothing imported");
    BoardList list;
    list.json = true;
    list.boards.reserve(entries->items.size());
    for (std::size_t k = 0; k < entries->items.size(); ++k) list.boards.push_back(BoardOf(entries->items[k], k + 1));
    return list;
}

// Changes A to Z alone, whatever the locale, and leaves bytes above 127 as they are.
std::string LowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

ListedBoard BoardOf(const directory::DialingEntry& dialing, std::uint64_t number) {
    ListedBoard board;
    board.number = number;
    // Set before the checks, so a board found unfit below still carries its name.
    directory::SetField(board.entry, directory::Field::bbsName, FieldValueOf(directory::Field::bbsName, dialing.name));
    if (HasControlByte(dialing.name) || HasControlByte(dialing.comment) || HasControlByte(dialing.address)) {
        board.unfit = "it holds control bytes";
        return board;
    }
    // An entry that gives no connection type is taken as telnet.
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
        // Reached with exactly one colon, so an address with several is not split.
        // "bbs.example.org:2323" gives port 2323 and a host without the suffix; with ":70000" the
        // range test fails and the host keeps its suffix.
        std::string digits = host.substr(colon + 1);
        unsigned value = 0;
        // Five digits at most keep value at 99999 or less, so it cannot overflow.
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
    // Tested after the split, because an address of ":2323" leaves an empty host.
    if (host.empty()) {
        board.unfit = "it has no address";
        return board;
    }
    // Port 23 is left out as telnet's default: "BBS.example.org" with port 23 becomes
    // "bbs.example.org", with port 2323 "bbs.example.org:2323".
    std::string address = LowerCase(host) + (port && *port != 23 ? ":" + std::to_string(*port) : "");
    std::string notes = "telnet://" + address + (dialing.comment.empty() ? "" : " " + dialing.comment);
    directory::SetField(board.entry, directory::Field::notes, FieldValueOf(directory::Field::notes, notes));
    // Reads the address back from the field as stored. If the field cut it short or it is not
    // recognised whole, the two differ and the board is refused instead of keeping a wrong
    // address. The comment comes after the address, so it is the first to be cut.
    std::optional<std::string> kept = directory::TelnetAddressIn(board.entry.field(directory::Field::notes));
    if (!kept || *kept != address) {
        board.unfit = "its address " + host + " is not a host name or IPv4 address the notes can hold";
        return board;
    }
    board.unfit = UnfitnessOf(board.entry);
    return board;
}

BoardList DialingDirectoryOf(const std::string& bytes) {
    BoardList list;
    list.dialingDirectory = true;
    std::vector<directory::DialingEntry> entries = directory::ReadDialingDirectory(bytes);
    list.boards.reserve(entries.size());
    for (std::size_t k = 0; k < entries.size(); ++k) list.boards.push_back(BoardOf(entries[k], k + 1));
    return list;
}

}  // namespace

std::string ReadBoardListBytes(const std::string& source, const std::string& named) {
    if (source == "-") {
        // Reading from a terminal would sit waiting for someone to type.
        if (::isatty(STDIN_FILENO))
            throw CommandRefused("standard input is a terminal: give a list through a pipe, such as "
                                 "curl -s URL | norvika-door --import -; nothing imported");
        return ReadAll(STDIN_FILENO, "standard input");
    }
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang before its kind could be
    // checked. O_NOCTTY keeps a terminal device from becoming the controlling terminal.
    int descriptor = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) throw CommandRefused("cannot open " + named + ": " + std::strerror(errno) + "; nothing imported");
    // Closes the descriptor on the throws below as well as on return.
    struct Closer {
        int descriptor;
        ~Closer() { ::close(descriptor); }
    } closer{descriptor};
    struct stat status {};
    // Asks about the open descriptor, not the path, so the file checked is the file read even if
    // the path is replaced meanwhile.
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
    // Must come before the JSON test, since a "[name]" section also starts with a bracket.
    if (directory::IsDialingDirectory(bytes)) return DialingDirectoryOf(bytes);
    std::size_t first = bytes.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && (bytes[first] == '{' || bytes[first] == '[')) return JsonListOf(bytes);
    return RecordsOf(bytes);
}

}  // namespace startup
