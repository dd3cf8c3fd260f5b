/*
 * Matches a bulletin line by line against fixed patterns. WholeBulletinEntries cuts the bytes at
 * each CR LF, compares the first lines with Header and checks the others in turn against a table
 * of four Layouts, one table per kind. Fits steps over a field by its width and never looks at its
 * contents, so odd text in a field does not count against an entry.
 */
#include <vector>

#include "bulletin_check.h"

namespace bench {
namespace {

// Must stay above kAnsiEntry, which is built from these strings at start-up: objects in one file
// are initialized in the order of their definition.
const std::string kRed = "\x1b[1;31m", kGreen = "\x1b[1;32m", kYellow = "\x1b[1;33m", kCyan = "\x1b[1;36m",
                  kWhite = "\x1b[1;37m";

// A line of fixed texts with fields of fixed widths between them: text, width, text, width, ..., text.
struct Layout {
    std::vector<std::string> texts;
    std::vector<std::size_t> widths;
};

bool Fits(const std::string& line, const Layout& layout) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < layout.texts.size(); ++i) {
        if (line.compare(at, layout.texts[i].size(), layout.texts[i]) != 0) return false;
        at += layout.texts[i].size();
        if (i < layout.widths.size()) at += layout.widths[i];
        // A line cut short inside a field stops here; with at past the end, the next compare would
        // throw std::out_of_range.
        if (at > line.size()) return false;
    }
    return at == line.size();
}

std::string Rule(std::size_t n) { return std::string(n, '\xC4'); }

const Layout kPlainEntry[4] = {
    {{"BBS: ", "     PHONE: ", "     BAUD: ", ""}, {30, 12, 4}},
    {{"SYSOP: ", "   TYPE: ", "   HOURS: ", ""}, {30, 10, 10}},
    {{"NOTES: ", ""}, {70}},
    {{Rule(67)}, {}},
};
const Layout kAnsiEntry[4] = {
    {{kRed + "BBS: " + kYellow, kGreen + "    PHONE: " + kYellow, kGreen + "    BAUD: " + kYellow, ""}, {30, 12, 4}},
    {{kCyan + "SYSOP: " + kWhite, kCyan + "    TYPE: " + kGreen, kYellow + "    HOURS: " + kCyan, ""}, {30, 10, 10}},
    {{kYellow + "NOTES: " + kCyan, ""}, {70}},
    {{kWhite + Rule(67)}, {}},
};

std::vector<std::string> Header(BulletinKind kind) {
    if (kind == BulletinKind::Plain) return {" ", " " + Rule(4) + " CURRENT BBS LISTING " + Rule(12), " "};
    return {"\x1b[2J", kWhite + Rule(4) + " " + kRed + "CURRENT BBS LISTING" + kWhite + " " + Rule(12), " "};
}

}  // namespace

int WholeBulletinEntries(const std::string& bytes, BulletinKind kind) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) return -1;  // a last line without its end
        std::string line = bytes.substr(at, end - at);
        // Catches a stray CR or LF: in "a\r\r\n" the pair is found at the second CR, which leaves
        // "a\r" as the line.
        if (line.find_first_of("\r\n") != std::string::npos) return -1;
        lines.push_back(line);
        at = end + 2;
    }
    std::vector<std::string> header = Header(kind);
    // The size is tested first because the subtraction is unsigned and would wrap. Eleven lines
    // leave 11 - 3 = 8, two entries; a header alone gives 0.
    if (lines.size() < header.size() || (lines.size() - header.size()) % 4 != 0) return -1;
    for (std::size_t i = 0; i < header.size(); ++i)
        if (lines[i] != header[i]) return -1;
    const Layout* entry = kind == BulletinKind::Plain ? kPlainEntry : kAnsiEntry;
    for (std::size_t i = header.size(); i < lines.size(); ++i)
        if (!Fits(lines[i], entry[(i - header.size()) % 4])) return -1;
    return static_cast<int>((lines.size() - header.size()) / 4);
}

}  // namespace bench
