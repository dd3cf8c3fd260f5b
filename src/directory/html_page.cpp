#include "directory/html_page.h"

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

// Code page 437 text as UTF-8 with HTML's five special characters as references.
void AppendEscaped(std::string& page, std::string_view cp437) {
    for (std::size_t i = 0; i < cp437.size();) {
        // A run of printable ASCII that needs no reference, at once.
        std::size_t end = i;
        while (end < cp437.size()) {
            auto byte = static_cast<unsigned char>(cp437[end]);
            if (byte < 0x20 || byte >= 0x7F || byte == '&' || byte == '<' || byte == '>' || byte == '"' || byte == '\'') break;
            ++end;
        }
        page.append(cp437.substr(i, end - i));
        if (end == cp437.size()) return;
        i = end;
        char c = cp437[i++];
        switch (c) {
        case '&': page += "&amp;"; break;
        case '<': page += "&lt;"; break;
        case '>': page += "&gt;"; break;
        case '"': page += "&quot;"; break;
        case '\'': page += "&#39;"; break;
        default: platform::AppendCp437AsUtf8(page, static_cast<std::uint8_t>(c));
        }
    }
}

std::string_view Trimmed(std::string_view field) {
    std::size_t end = field.find_last_not_of(' ');
    return field.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

void AppendSpan(std::string& page, char colour, std::string_view cp437) {
    page += "<span class=\"";
    page += colour;
    page += "\">";
    AppendEscaped(page, cp437);
    page += "</span>";
}

void AppendNotes(std::string& page, std::string_view notes) {
    page += "<span class=\"c\">";
    std::optional<TelnetAddressFound> found = FindTelnetAddress(notes);
    if (!found) {
        AppendEscaped(page, notes);
    } else {
        AppendEscaped(page, notes.substr(0, found->at));
        // The address holds only letters, digits, hyphens, dots and a colon: nothing to escape.
        page += "<a href=\"telnet://" + found->address + "\">";
        AppendEscaped(page, notes.substr(found->at, found->length));
        page += "</a>";
        AppendEscaped(page, notes.substr(found->at + found->length));
    }
    page += "</span>";
}

void AppendEntry(std::string& page, const DirectoryEntry& e) {
    page += "<article>\n<p>";
    AppendSpan(page, 'r', "BBS: ");
    AppendSpan(page, 'y', Trimmed(e.field(Field::bbsName)));
    AppendSpan(page, 'g', "    PHONE: ");
    AppendSpan(page, 'y', Trimmed(e.field(Field::phoneNumber)));
    AppendSpan(page, 'g', "    BAUD: ");
    AppendSpan(page, 'y', Trimmed(e.field(Field::maxBaud)));
    page += "</p>\n<p>";
    AppendSpan(page, 'c', "SYSOP: ");
    AppendSpan(page, 'w', Trimmed(e.field(Field::sysopName)));
    AppendSpan(page, 'c', "    TYPE: ");
    AppendSpan(page, 'g', Trimmed(e.field(Field::bbsType)));
    AppendSpan(page, 'y', "    HOURS: ");
    AppendSpan(page, 'c', Trimmed(e.field(Field::hours)));
    page += "</p>\n<p>";
    AppendSpan(page, 'y', "NOTES: ");
    AppendNotes(page, Trimmed(e.field(Field::notes)));
    page += "</p>\n</article>\n";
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
