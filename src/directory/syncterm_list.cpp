/*
 * Converts directory entries to a SyncTERM dialing directory, and parses such a list back into
 * entries. On the way out, entries with a telnet address in their notes become sections with
 * unique names, their fields turned from code page 437 into UTF-8, and the text replaces the old
 * list in one step. On the way in, both the test for the format and the parser walk the same
 * meaningful lines, and the parser fills the entry opened by the latest section heading.
 */
#include "directory/syncterm_list.h"

#include <set>
#include <string_view>
#include <vector>

#include "platform/system/cp437.h"
#include "directory/replacement_file.h"
#include "directory/seen_file.h"
#include "directory/telnet_address.h"

namespace directory {
namespace {

// Dropping "\r" lets lines that end in CR LF read like those that end in LF. The result is a view
// into the caller's text and must not outlive it.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// Each line of a dialing directory that says something, trimmed, in turn, until `each` returns
// false: a UTF-8 byte-order mark, empty lines and comments (";" or "#") are passed over.
template <typename Each>
void EachMeaningfulLine(std::string_view bytes, Each each) {
    // Left in place, the mark would stand before the "[" of a first heading and hide it.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = Trimmed(bytes.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (!each(line)) return;
    }
}

// A field in UTF-8, its padding and any control byte left out.
std::string Utf8Of(std::string_view cp437) {
    cp437 = Trimmed(cp437);
    std::string text;
    for (char c : cp437) {
        auto byte = static_cast<std::uint8_t>(c);
        // A newline inside a field would otherwise end its line in the list and let the rest pass
        // for a line of its own.
        if (byte < 0x20 || byte == 0x7F) continue;
        platform::AppendCp437AsUtf8(text, byte);
    }
    return text;
}

// A section's name: brackets would end it early, so they become parentheses.
std::string SectionName(std::string name) {
    for (char& c : name) {
        if (c == '[') c = '(';
        if (c == ']') c = ')';
    }
    return name;
}

// Compares ignoring the case of ASCII letters only, independent of the locale, so "PORT" matches
// "Port".
bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        char x = a[k] >= 'A' && a[k] <= 'Z' ? static_cast<char>(a[k] - 'A' + 'a') : a[k];
        char y = b[k] >= 'A' && b[k] <= 'Z' ? static_cast<char>(b[k] - 'A' + 'a') : b[k];
        if (x != y) return false;
    }
    return true;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

}  // namespace

std::string SyncTermListOf(const std::vector<DirectoryEntry>& entries, std::int64_t written) {
    std::string text = "; The telnet boards of this BBS's directory as a SyncTERM dialing directory,\n"
                       "; written " + IsoTime(written) + ". Load it with syncterm -B FILE, or add its sections\n"
                       "; to your own syncterm.lst.\n";
    std::set<std::string> names;  // in lower case: SyncTERM tells entries apart by name
    for (const DirectoryEntry& entry : entries) {
        std::optional<TelnetAddressFound> found = FindTelnetAddress(entry.field(Field::notes));
        if (!found) continue;
        std::string host = found->address;
        std::string port = "23";
        // "bbs.example.org:2323" is split at its last colon into the host and port 2323; without a
        // colon the port stays 23.
        if (std::size_t colon = host.rfind(':'); colon != std::string::npos) {
            port = host.substr(colon + 1);
            host.resize(colon);
        }
        std::string name = SectionName(Utf8Of(entry.field(Field::bbsName)));
        if (name.empty()) name = host;
        std::string unique = name;
        // The insertion is the test, so the name that ends the loop is also recorded. With "Nova"
        // taken, a board named "NOVA" becomes "NOVA (2)" and the next one "NOVA (3)".
        for (int n = 2; !names.insert(Lower(unique)).second; ++n) unique = name + " (" + std::to_string(n) + ")";
        // The comment: what the entry says of the board besides its address.
        std::string notes(entry.field(Field::notes));
        // The position counts bytes of the field as stored, so the address must go before blanks
        // are joined or the text is converted.
        notes.erase(found->at, found->length);
        std::string comment;
        // Skips empty values and puts "; " only between parts, so a board with just a sysop and
        // hours gives "sysop NAME; hours 18-24".
        auto add = [&comment](std::string_view label, const std::string& value) {
            if (value.empty()) return;
            comment += (comment.empty() ? "" : "; ") + std::string(label) + value;
        };
        add("", Utf8Of(entry.field(Field::bbsType)));
        add("sysop ", Utf8Of(entry.field(Field::sysopName)));
        add("hours ", Utf8Of(entry.field(Field::hours)));
        // The notes without the address: the blanks it leaves, and any run of blanks, as one.
        std::string rest;
        // Drops a blank at the start or after another blank; a single one left at the end is
        // trimmed by Utf8Of.
        for (char c : notes)
            if (c != ' ' || (!rest.empty() && rest.back() != ' ')) rest += c;
        add("", Utf8Of(rest));
        text += "\n[" + unique + "]\n";
        text += "\tConnectionType=Telnet\n";
        text += "\tAddress=" + host + "\n";
        text += "\tPort=" + port + "\n";
        if (!comment.empty()) text += "\tComment=" + comment + "\n";
    }
    return text;
}

// Returns the number of boards written. Without a directory the list holds only its heading
// comments and the result is 0.
int WriteSyncTermList(DirectoryFile* directory, const std::string& path, std::vector<FileInUse> otherFilesInUse,
                      std::int64_t written) {
    // The directory's own path joins the files in use, so that the check covers it too.
    if (directory) otherFilesInUse.insert(otherFilesInUse.begin(), {directory->path(), "the directory file"});
    CheckBulletinPath(path, otherFilesInUse);
    // Made before the directory is read, so a folder that is missing or can't be written fails
    // first. The old list stays until replaceOld.
    ReplacementFile file(path);
    std::vector<DirectoryEntry> entries;
    if (directory) {
        entries = ReadEntriesToShow(*directory);
        // The entries are in memory by now, so the directory isn't held open during the slower
        // writing and syncing.
        CloseDirectory(*directory);
    }
    int boards = 0;
    for (const DirectoryEntry& entry : entries)
        if (FindTelnetAddress(entry.field(Field::notes))) ++boards;
    file.write(SyncTermListOf(entries, written));
    file.complete();
    file.replaceOld();
    return boards;
}

// Tells a dialing directory from JSON, which may also begin with "[": "[My Board]" is accepted,
// "[1, 2]" is not. Input without a meaningful line gives false.
bool IsDialingDirectory(std::string_view bytes) {
    // The first line that says something tells.
    bool dialing = false;
    EachMeaningfulLine(bytes, [&dialing](std::string_view line) {
        // Three characters are the least for a heading with a name, and they make line[1] a
        // character between the brackets.
        if (line.size() < 3 || line.front() != '[' || line.back() != ']') return false;
        char first = line[1];
        // "[{", "[\"", "[[", "[]" and numbers open JSON arrays.
        dialing = first != '{' && first != '"' && first != '[' && first != ']' && first != '-' &&
                  !(first >= '0' && first <= '9') && first != ' ' && first != '\t';
        return false;
    });
    return dialing;
}

std::vector<DialingEntry> ReadDialingDirectory(std::string_view bytes) {
    std::vector<DialingEntry> entries;
    EachMeaningfulLine(bytes, [&entries](std::string_view line) {
        // Front and back differ, so the line has at least two characters and size() - 2 can't wrap
        // around. Each heading opens a new entry, even when its name was seen before.
        if (line.front() == '[' && line.back() == ']') {
            entries.push_back({});
            entries.back().name = std::string(Trimmed(line.substr(1, line.size() - 2)));
            return true;
        }
        std::size_t equals = line.find('=');
        // Settings before the first heading have no entry to go to and are passed over, as are
        // lines without "=".
        if (entries.empty() || equals == std::string_view::npos) return true;
        std::string_view key = Trimmed(line.substr(0, equals));
        // Only the first "=" divides, so "Comment=a=b" keeps "a=b" as its value.
        std::string value(Trimmed(line.substr(equals + 1)));
        DialingEntry& entry = entries.back();
        if (SameLetters(key, "ConnectionType")) {
            entry.connectionType = value;
        } else if (SameLetters(key, "Address")) {
            entry.address = value;
        } else if (SameLetters(key, "Port")) {
            // Set even when the value is unusable, so that a bad port can be told from one that
            // was not given.
            entry.portWritten = true;
            unsigned port = 0;
            // Five digits at most keep the sum at 99999 or less, well within unsigned. "2323"
            // gives 2323, while "70000", "0", "23x" and an empty value leave no port.
            bool digits = !value.empty() && value.size() <= 5;
            for (char c : value) {
                digits = digits && c >= '0' && c <= '9';
                if (digits) port = port * 10 + static_cast<unsigned>(c - '0');
            }
            entry.port = digits && port >= 1 && port <= 65535 ? std::optional<std::uint16_t>(static_cast<std::uint16_t>(port))
                                                              : std::nullopt;
        } else if (SameLetters(key, "Comment")) {
            entry.comment = value;
        }
        // Keys not known here are ignored, and reading goes on to the end; a repeated key
        // overwrites the earlier value.
        return true;
    });
    return entries;
}

}  // namespace directory
