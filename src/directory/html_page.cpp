#include "directory/html_page.h"

#include <array>
#include <string_view>

#include "platform/system/cp437.h"
#include "directory/telnet_address.h"

namespace directory {
namespace {

// The ANSI bulletin's bright colours on the PC's black, as CSS classes. An entry is as wide as the
// bulletin's 80-column screen, so that its longest line (78 characters, every field full) stays one
// line wherever the window has room; narrower windows fold it.
constexpr std::string_view kHead =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>Current BBS listing</title>\n"
    "<style>\n"
    "body { background: #000; color: #fff; font-family: \"DejaVu Sans Mono\", \"Courier New\", monospace; margin: 1em; }\n"
    "h1 { font-size: 1em; font-weight: normal; }\n"
    "article { border-bottom: 1px solid #fff; padding: 0.5em 0; max-width: 80ch; }\n"
    "p { margin: 0.2em 0; white-space: pre-wrap; }\n"
    ".r { color: #f55; } .g { color: #5f5; } .y { color: #ff5; } .c { color: #5ff; } .w { color: #fff; }\n"
    "a { color: inherit; }\n"
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<h1><span class=\"w\">&#x2500;&#x2500;&#x2500;&#x2500;</span> <span class=\"r\">CURRENT BBS LISTING</span> "
    "<span class=\"w\">&#x2500;&#x2500;&#x2500;&#x2500;&#x2500;&#x2500;&#x2500;&#x2500;&#x2500;&#x2500;&#x2500;&#x2500;</span></h1>\n";

constexpr std::string_view kTail = "</body>\n</html>\n";

// The bytes that are themselves on the page: printable ASCII but HTML's five special characters.
constexpr std::array<bool, 256> kItself = [] {
    std::array<bool, 256> itself{};
    for (int b = 0x20; b < 0x7F; ++b) itself[static_cast<std::size_t>(b)] = true;
    for (char special : {'&', '<', '>', '"', '\''}) itself[static_cast<unsigned char>(special)] = false;
    return itself;
}();

// Code page 437 text as UTF-8 with HTML's five special characters as references.
void AppendEscaped(std::string& page, std::string_view cp437) {
    const char* from = cp437.data();
    const char* end = from + cp437.size();
    while (from != end) {
        // A run of bytes that need nothing, at once.
        const char* run = from;
        while (run != end && kItself[static_cast<unsigned char>(*run)]) ++run;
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
        default: page.append(platform::Cp437AsUtf8(static_cast<std::uint8_t>(c)));
        }
    }
}

std::string_view Trimmed(std::string_view field) {
    std::size_t end = field.find_last_not_of(' ');
    return field.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

void AppendNotes(std::string& page, std::string_view notes) {
    std::optional<TelnetAddressFound> found = FindTelnetAddress(notes);
    if (!found) {
        AppendEscaped(page, notes);
        return;
    }
    AppendEscaped(page, notes.substr(0, found->at));
    // The user and the address hold only letters, digits, "-._~" and a colon: nothing to escape.
    page.append("<a href=\"telnet://");
    if (found->user) page.append(*found->user).append("@");
    page.append(found->address).append("\">");
    AppendEscaped(page, notes.substr(found->at, found->length));
    page.append("</a>");
    AppendEscaped(page, notes.substr(found->at + found->length));
}

// An entry as the ANSI bulletin colours it: each label in its colour, each field in its own. The
// labels need no escaping, so each stretch of markup between two fields is one piece.
void AppendEntry(std::string& page, const DirectoryEntry& e) {
    page.append("<article>\n<p><span class=\"r\">BBS: </span><span class=\"y\">");
    AppendEscaped(page, Trimmed(e.field(Field::bbsName)));
    page.append("</span><span class=\"g\">    PHONE: </span><span class=\"y\">");
    AppendEscaped(page, Trimmed(e.field(Field::phoneNumber)));
    page.append("</span><span class=\"g\">    BAUD: </span><span class=\"y\">");
    AppendEscaped(page, Trimmed(e.field(Field::maxBaud)));
    page.append("</span></p>\n<p><span class=\"c\">SYSOP: </span><span class=\"w\">");
    AppendEscaped(page, Trimmed(e.field(Field::sysopName)));
    page.append("</span><span class=\"c\">    TYPE: </span><span class=\"g\">");
    AppendEscaped(page, Trimmed(e.field(Field::bbsType)));
    page.append("</span><span class=\"y\">    HOURS: </span><span class=\"c\">");
    AppendEscaped(page, Trimmed(e.field(Field::hours)));
    page.append("</span></p>\n<p><span class=\"y\">NOTES: </span><span class=\"c\">");
    AppendNotes(page, Trimmed(e.field(Field::notes)));
    page.append("</span></p>\n</article>\n");
}

}  // namespace

std::string HtmlPageOf(const std::vector<DirectoryEntry>& entries) {
    std::string page(kHead);
    page.reserve(page.size() + entries.size() * 1200 + kTail.size());
    for (const DirectoryEntry& entry : entries) AppendEntry(page, entry);
    if (entries.empty()) page += "<p>No boards are listed yet.</p>\n";
    page += kTail;
    return page;
}

int WriteHtmlPage(DirectoryFile* directory, const std::string& path, std::vector<FileInUse> otherFilesInUse) {
    std::vector<FileInUse> filesInUse = std::move(otherFilesInUse);
    if (directory) filesInUse.insert(filesInUse.begin(), {directory->path(), "the directory file"});
    CheckBulletinPath(path, filesInUse);
    ReplacementFile page(path);
    std::vector<DirectoryEntry> entries;
    if (directory) {
        entries = ReadEntriesToShow(*directory);
        CloseDirectory(*directory);
    }
    page.write(HtmlPageOf(entries));
    page.complete();
    page.replaceOld();
    return static_cast<int>(entries.size());
}

}  // namespace directory
