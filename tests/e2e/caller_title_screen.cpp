/*
 * Compares the bytes a caller received with the whole title screen, built here line by line.
 * Pieces puts in the colour codes or leaves them out, Lines cuts the received bytes for the
 * comparison, and Visible spells out both sides when a line differs. Five banner lines are checked
 * only for their shape, the others byte for byte.
 */
#include <algorithm>
#include <cstdio>
#include <vector>

#include "e2e/caller_title_screen.h"

namespace e2e {
namespace {

const std::string kLineEnd = "\r\n";

class Pieces {
public:
    explicit Pieces(bool colour) : colour_(colour) {}
    // A piece in an ANSI colour (31 red, 33 yellow, 36 cyan, 37 white).
    std::string operator()(int ansi, const std::string& text) const {
        // With colour on, piece(36, "x") gives ESC[1;36;40m and then x; with it off, only x. No
        // reset code follows the text.
        return (colour_ ? "\x1b[1;" + std::to_string(ansi) + ";40m" : std::string()) + text;
    }

private:
    bool colour_;
};

std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find(kLineEnd, start)) != std::string::npos; start = end + kLineEnd.size())
        lines.push_back(bytes.substr(start, end - start));
    // The rest after the last line end is kept even when empty: "a\r\n" gives "a" and "", which is
    // why the expected screen ends with an empty line.
    lines.push_back(bytes.substr(start));
    return lines;
}

// Code page 437's box-drawing characters.
bool IsBoxDrawing(unsigned char c) { return c >= 0xB3 && c <= 0xDA; }

}  // namespace

std::string Visible(const std::string& bytes) {
    std::string text;
    // Unsigned, so that byte 0xC4 is spelled with the two digits C4; a negative char would be
    // sign-extended by %X.
    for (unsigned char c : bytes) {
        if (c == 27) {
            text += "<ESC>";
        } else if (c == '\r') {
            text += "<CR>";
        } else if (c == '\n') {
            text += "<LF>\n";
        } else if (c < 32 || c > 126) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", c);
            text += hex;
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

testing::AssertionResult IsCallerTitleScreen(const std::string& received, bool colour) {
    Pieces piece(colour);
    std::string clear = colour ? "\x1b[2J\x1b[H" : "";
    if (received.compare(0, clear.size(), clear) != 0)
        return testing::AssertionFailure() << "the screen is not cleared first:\n" << Visible(received);
    std::vector<std::string> lines = Lines(received.substr(clear.size()));
    std::string rule = piece(36, std::string(12, ' ') + std::string(55, '\xC4'));
    std::vector<std::string> expected = {
        "",
        rule,
        "(banner)", "(banner)", "(banner)", "(banner)", "(banner)",
        rule,
        "",
        "",
        piece(31, std::string(24, ' ') + std::string(4, '\xC4')) + piece(37, " Version 3.2") +
            piece(31, " " + std::string(14, '\xC4')),
        "",
        "",
        piece(33, std::string(23, ' ') + "--> Press ") + piece(37, "[") + piece(31, "ENTER") + piece(37, "]") +
            piece(33, " to continue <--"),
        "",  // nothing after the prompt's line end
    };
    // The counts must agree before the loop indexes lines by the positions of expected.
    if (lines.size() != expected.size())
        return testing::AssertionFailure() << lines.size() << " lines instead of " << expected.size() << ":\n"
                                           << Visible(received);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] != "(banner)") {
            if (lines[i] != expected[i])
                return testing::AssertionFailure() << "line " << i + 1 << " is\n  " << Visible(lines[i])
                                                   << "\ninstead of\n  " << Visible(expected[i]);
            continue;
        }
        std::string start = piece(33, std::string(15, ' '));
        // substr throws when its start lies past the end, so a line shorter than the prefix gives
        // an empty art and fails below.
        std::string art = lines[i].substr(std::min(start.size(), lines[i].size()));
        // 15 blanks and 50 characters of art make the limit of 65; the colour code is not counted.
        bool drawn = lines[i].compare(0, start.size(), start) == 0 && art.size() + 15 <= 65 && !art.empty() &&
                     IsBoxDrawing(art.front());
        for (unsigned char c : art) drawn = drawn && (c == ' ' || IsBoxDrawing(c));
        if (!drawn)
            return testing::AssertionFailure() << "banner line " << i + 1 << " is not 15 blanks and box drawing "
                                               << "of at most 65 characters in yellow:\n  " << Visible(lines[i]);
    }
    return testing::AssertionSuccess();
}

}  // namespace e2e
