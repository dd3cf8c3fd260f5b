/*
 * Builds the whole page as one string and puts it on disk. WriteHtmlPage checks the path, reads
 * and closes the directory, then writes what HtmlPageOf returns. HtmlPageOf and its helpers append
 * to the same `page`, so the order of the calls is the order of the document. Entry fields go
 * through AppendEscaped as code page 437 and the texts of PageOptions through AppendEscapedUtf8,
 * while markup, column names and the telnet address are appended raw. PageTitleOf, WrittenAt and
 * DialingDirectoryLink make texts that PageOptions can carry.
 */
#include "directory/html_page.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/system/cp437.h"
#include "directory/html_page_parts.h"
#include "directory/telnet_address.h"

namespace directory {
namespace {

// The bytes that are themselves on the page: printable ASCII but HTML's five special characters.
constexpr std::array<bool, 256> kItself = [] {
    std::array<bool, 256> itself{};
    for (int b = 0x20; b < 0x7F; ++b) itself[static_cast<std::size_t>(b)] = true;
    // Both quotes are among them because the same escaping serves attribute values, such as the
    // href and the datetime in HtmlPageOf.
    for (char special : {'&', '<', '>', '"', '\''}) itself[static_cast<unsigned char>(special)] = false;
    return itself;
}();

// Text with HTML's five special characters as references; other bytes through `other` (code page
// 437 as UTF-8, or UTF-8 as it is).
template <typename Other>
void AppendEscapedWith(std::string& page, std::string_view text, Other other) {
    const char* from = text.data();
    const char* end = from + text.size();
    while (from != end) {
        // A run of bytes that need nothing, at once.
        const char* run = from;
        while (run != end && kItself[static_cast<unsigned char>(*run)]) ++run;
        // "AT&T" is appended as "AT", then "&amp;", then "T". The run is empty when two such bytes
        // follow each other, and the append then adds nothing.
        page.append(from, static_cast<std::size_t>(run - from));
        if (run == end) return;
        char c = *run;
        from = run + 1;
        switch (c) {
        case '&': page += "&amp;"; break;
        case '<': page += "&lt;"; break;
        case '>': page += "&gt;"; break;
        case '"': page += "&quot;"; break;
        case '\'': page += "&#39;"; break;
        // What arrives here is a control character, 0x7F or a byte from 0x80 up.
        default: other(page, c);
        }
    }
}

// Code page 437 text (an entry's field) as UTF-8, escaped.
void AppendEscaped(std::string& page, std::string_view cp437) {
    AppendEscapedWith(page, cp437,
                      [](std::string& out, char c) { out.append(platform::Cp437AsUtf8(static_cast<std::uint8_t>(c))); });
}

// UTF-8 text (the title, a mark's text, a link) escaped.
void AppendEscapedUtf8(std::string& page, std::string_view utf8) {
    // The bytes of a multi-byte character are all 0x80 or more, so none is taken for a special
    // character and the sequence comes through whole.
    AppendEscapedWith(page, utf8, [](std::string& out, char c) { out += c; });
}

// Drops trailing blanks only; a field of nothing but blanks becomes empty. The result is a view
// into the field, so the field's bytes must outlive it.
std::string_view Trimmed(std::string_view field) {
    std::size_t end = field.find_last_not_of(' ');
    return field.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

// Whether the text is UTF-8 that holds at least one character beyond ASCII, each in its shortest form.
bool IsUtf8BeyondAscii(std::string_view text) {
    bool beyond = false;
    for (std::size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            ++i;
            continue;
        }
        // 0xC0 and 0xC1 could only start a two-byte form of an ASCII character, and bytes above
        // 0xF4 would pass U+10FFFF. They get length 0, as does a continuation byte with no lead
        // before it.
        std::size_t length = byte >= 0xC2 && byte <= 0xDF ? 2 : byte >= 0xE0 && byte <= 0xEF ? 3
                             : byte >= 0xF0 && byte <= 0xF4                                 ? 4
                                                                                           : 0;
        // Checked before the loop below, which reads up to text[i + length - 1].
        if (length == 0 || i + length > text.size()) return false;
        // The mask keeps the payload bits of the lead byte. For E2 82 AC the length is 3 and the
        // mask 0x0F, so code goes 0x2, 0x82, 0x20AC.
        char32_t code = byte & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and codes past U+10FFFF are refused. Two-byte forms need no
        // test here, since a lead of 0xC2 or more already gives at least 0x80.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        beyond = true;
        i += length;
    }
    return beyond;
}

// A hash in hexadecimal as the base64 that a Content-Security-Policy source names.
std::string Base64OfHex(std::string_view hex) {
    constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Takes either case: `| 0x20` turns 'A' into 'a', which gives 10. Nothing is validated, so the
    // text must be hexadecimal digits.
    auto nibble = [](char c) { return static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10); };
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(nibble(hex[i]) << 4 | nibble(hex[i + 1]));
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes make 24 bits, cut into four digits of 6 bits; missing bytes count as zero
        // and their digits become '='. Hex "4d61" gives the group 0x4D6100 and so "TWE=". A
        // SHA-256 of 32 bytes gives 44 characters, the last one '='.
        unsigned group = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
        out += kDigits[group >> 18 & 63];
        out += kDigits[group >> 12 & 63];
        out += i + 1 < bytes.size() ? kDigits[group >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
    }
    return out;
}

// The page loads nothing, runs its one script and takes its one style sheet, both by hash.
std::string SecurityPolicy() {
    // A browser hashes the exact text between the tags, so HtmlPageOf must put kPageStyle and
    // kPageScript there without a byte more, not even a line break. The sources are in single
    // quotes because the policy stands in a double-quoted attribute.
    return "default-src 'none'; script-src 'sha256-" + Base64OfHex(kPageScriptSha256) + "'; style-src 'sha256-" +
           Base64OfHex(kPageStyleSha256) + "'; base-uri 'none'; form-action 'none'";
}

// A column of the table: its heading, which is also its label on a card, and its cells' class.
struct Column {
    // Both members go into the markup unescaped, so they must hold none of HTML's special
    // characters.
    std::string_view heading;
    std::string_view cssClass;
};
constexpr Column kName{"Name", "name"};
constexpr Column kTelnet{"Telnet", "addr"};
constexpr Column kSeen{"Seen", "seen"};
constexpr Column kSoftware{"Software", "type"};
constexpr Column kHours{"Hours", "hours"};
constexpr Column kSysop{"Sysop", "sysop"};
constexpr Column kPhone{"Phone", "phone"};
constexpr Column kBaud{"Baud", "baud"};
constexpr Column kNotes{"Notes", "notes"};

// Leaves the cell open: the caller appends the content and the closing tag.
void OpenCell(std::string& page, const Column& column) {
    page.append("<td class=\"").append(column.cssClass).append("\" data-label=\"").append(column.heading).append("\">");
}

void AppendField(std::string& page, const Column& column, std::string_view field) {
    OpenCell(page, column);
    AppendEscaped(page, Trimmed(field));
    page.append("</td>");
}

void AppendHead(std::string& page, bool withSeen) {
    page.append("<thead><tr>");
    // The order must be that in which AppendRow adds its cells, or the headings stand over the
    // wrong columns.
    for (const Column* column : {&kName, &kTelnet, &kSeen, &kSoftware, &kHours, &kSysop, &kPhone, &kBaud, &kNotes}) {
        if (column == &kSeen && !withSeen) continue;
        page.append("<th scope=\"col\"");
        if (column == &kBaud) page.append(" data-kind=\"baud\"");
        page.append(">").append(column->heading).append("</th>");
    }
    page.append("</tr></thead>\n");
}

std::string_view SeenAttribute(SeenState state) {
    switch (state) {
    case SeenState::answering: return "answering";
    case SeenState::notAnswering: return "silent";
    case SeenState::neverTried: break;
    }
    // Reached for neverTried, and for a value outside the enumeration.
    return "untried";
}

void AppendRow(std::string& page, const DirectoryEntry& e, const PageOptions& options) {
    std::optional<SeenMark> seen;
    // Asked once for each row, for both the row's attribute and the cell. Calling an unset
    // std::function would throw, hence the test.
    if (options.seenOf) seen = options.seenOf(e);
    page.append("<tr");
    if (seen) page.append(" data-seen=\"").append(SeenAttribute(seen->state)).append("\"");
    page.append("><th scope=\"row\">");
    AppendEscaped(page, Trimmed(e.field(Field::bbsName)));
    page.append("</th>");
    OpenCell(page, kTelnet);
    std::string_view notes = Trimmed(e.field(Field::notes));
    // Without an address the cell stays empty but is still there, so that the later cells keep
    // their columns.
    if (std::optional<TelnetAddressFound> found = FindTelnetAddress(notes)) {
        // The user and the address hold only letters, digits, "-._~" and a colon: nothing to escape.
        page.append("<a href=\"telnet://");
        if (found->user) page.append(*found->user).append("@");
        page.append(found->address).append("\">").append(found->address).append("</a>");
    }
    page.append("</td>");
    // The test is on the option and not on the mark: an entry without a mark still gets an empty
    // cell, matching the heading that AppendHead adds under the same condition.
    if (options.seenOf) {
        OpenCell(page, kSeen);
        if (seen) {
            if (seen->state == SeenState::answering) page.append("<span class=\"mark\">&#x25CF;</span> ");
            AppendEscapedUtf8(page, seen->text);
        }
        page.append("</td>");
    }
    AppendField(page, kSoftware, e.field(Field::bbsType));
    AppendField(page, kHours, e.field(Field::hours));
    AppendField(page, kSysop, e.field(Field::sysopName));
    AppendField(page, kPhone, e.field(Field::phoneNumber));
    AppendField(page, kBaud, e.field(Field::maxBaud));
    AppendField(page, kNotes, notes);
    page.append("</tr>\n");
}

std::string BoardsText(std::size_t n) { return n == 1 ? "1 board" : std::to_string(n) + " boards"; }

}  // namespace

std::string DialingDirectoryLink(const std::string& pagePath, const std::string& listPath) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path page = fs::absolute(pagePath, error).lexically_normal();
    fs::path list = fs::absolute(listPath, error).lexically_normal();
    if (error) return "";
    std::string relative = list.lexically_relative(page.parent_path()).string();
    std::string link;
    for (char c : relative) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                     c == '_' || c == '~' || c == '/';
        if (plain) {
            link += c;
            continue;
        }
        constexpr char kHex[] = "0123456789ABCDEF";
        // Unsigned, so that a byte from 0x80 up indexes kHex properly: 0xC3 becomes "%C3", and a
        // blank "%20".
        auto byte = static_cast<unsigned char>(c);
        link += '%';
        link += kHex[byte >> 4];
        link += kHex[byte & 0xF];
    }
    return link;
}

std::string PageTitleOf(std::string_view written) {
    std::string text;
    if (IsUtf8BeyondAscii(written)) {
        // Dropping single bytes cannot split a character, because every byte of a multi-byte one
        // is above 0x7F.
        for (char c : written)
            if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) text += c;
    } else {
        for (char c : written) {
            auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7F) continue;
            text.append(platform::Cp437AsUtf8(byte));
        }
    }
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return PageOptions{}.title;
    // For "  My BBS " the first is 2 and the last 7, so 6 characters remain.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string WrittenAt(const platform::LocalTime& t) {
    int offset = t.utcOffsetMinutes;
    // The sign is taken before the division, which would lose it for offsets under an hour: -30 /
    // 60 is 0, yet the text must be "-00:30". An offset of 330 gives "+05:30".
    char sign = offset < 0 ? '-' : '+';
    if (offset < 0) offset = -offset;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second, sign, offset / 60 % 100, offset % 60);
    return text;
}

std::string HtmlPageOf(const std::vector<DirectoryEntry>& entries, const PageOptions& options) {
    std::string page;
    // Only an estimate that saves reallocations; the string grows beyond it when the fields need
    // more.
    page.reserve(8192 + entries.size() * 900);
    page.append("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                "<meta http-equiv=\"Content-Security-Policy\" content=\"")
        .append(SecurityPolicy())
        .append("\">\n<title>");
    AppendEscapedUtf8(page, options.title);
    page.append("</title>\n<style>").append(kPageStyle).append("</style>\n</head>\n<body>\n<header>\n<h1>");
    AppendEscapedUtf8(page, options.title);
    page.append("</h1>\n<p>").append(BoardsText(entries.size()));
    if (!options.written.empty()) {
        page.append(", written <time datetime=\"");
        AppendEscapedUtf8(page, options.written);
        page.append("\">");
        AppendEscapedUtf8(page, options.written);
        page.append("</time>");
    }
    page.append("</p>\n");
    if (!options.dialingDirectory.empty()) {
        page.append("<p><a href=\"");
        AppendEscapedUtf8(page, options.dialingDirectory);
        page.append("\">Add these boards to your dialing directory</a></p>\n");
    }
    page.append("</header>\n<main>\n");
    // An empty list gets neither the table nor the tools and the script that work on it.
    if (entries.empty()) {
        page.append("<p>No boards are listed yet.</p>\n");
    } else {
        // The tools are shown by the script that works them.
        page.append("<div id=\"tools\" hidden><label for=\"q\">Filter</label> "
                    "<input id=\"q\" type=\"search\" autocomplete=\"off\" spellcheck=\"false\"> ");
        if (options.seenOf)
            page.append("<label><input id=\"answering\" type=\"checkbox\"> answering</label> ");
        page.append("<output id=\"shown\" for=\"q\" aria-live=\"polite\"></output></div>\n"
                    "<table id=\"boards\">\n<caption>The boards and how to reach them</caption>\n");
        AppendHead(page, static_cast<bool>(options.seenOf));
        page.append("<tbody>\n");
        for (const DirectoryEntry& entry : entries) AppendRow(page, entry, options);
        // The script stands after the table because an inline script runs as soon as it is parsed,
        // and the rows must exist by then.
        page.append("</tbody>\n</table>\n<script>").append(kPageScript).append("</script>\n");
    }
    page.append("</main>\n</body>\n</html>\n");
    return page;
}

int WriteHtmlPage(DirectoryFile* directory, const std::string& path, std::vector<FileInUse> otherFilesInUse,
                  const PageOptions& options) {
    std::vector<FileInUse> filesInUse = std::move(otherFilesInUse);
    if (directory) filesInUse.insert(filesInUse.begin(), {directory->path(), "the directory file"});
    // Must come before the ReplacementFile, whose constructor already creates a temporary file or
    // opens a device for writing.
    CheckBulletinPath(path, filesInUse);
    // Opened before the directory is read, so a place that cannot be written fails early. If a
    // later step throws, the destructor removes the temporary file and the old page stays.
    ReplacementFile page(path);
    std::vector<DirectoryEntry> entries;
    if (directory) {
        entries = ReadEntriesToShow(*directory);
        // The directory is closed before the page is built and written, so it is not held open
        // meanwhile; the caller gets it back closed.
        CloseDirectory(*directory);
    }
    page.write(HtmlPageOf(entries, options));
    // Syncs and closes the new file before replaceOld renames it, so the name never leads to a
    // page that is only partly on disk.
    page.complete();
    page.replaceOld();
    return static_cast<int>(entries.size());
}

}  // namespace directory
