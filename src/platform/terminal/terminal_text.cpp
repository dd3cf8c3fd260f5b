/*
 * Turns text into bytes fit to print, in one pass over the text; the locale's character set
 * decides how bytes above 127 are treated.
 */
#include "platform/terminal/terminal_text.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>

#include "platform/system/cp437.h"

namespace platform {
namespace {

bool Utf8Locale() {
    // Being static, this runs on the first call only. Until setlocale has run, the program is in
    // the "C" locale and nl_langinfo would not tell the user's character set.
    static const bool set = std::setlocale(LC_CTYPE, "") != nullptr;
    (void)set;
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

bool IsControl(unsigned char c) { return c < 32 || c == 127; }

}  // namespace

std::string Cp437ForTerminal(std::string_view text) {
    bool utf8 = Utf8Locale();
    std::string out;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (IsControl(byte)) out += '?';
        else if (byte < 128) out += c;
        else if (utf8) AppendCp437AsUtf8(out, static_cast<std::uint8_t>(byte));
        else out += Cp437ToAscii(byte);
    }
    return out;
}

// The C1 controls too (CSI among them), raw where the locale is not UTF-8 and encoded where it is.
std::string PrintableForTerminal(std::string_view text) {
    bool utf8 = Utf8Locale();
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        // In UTF-8 the C1 controls are C2 80 to C2 9F, so C2 9B (CSI) becomes one "?" for its two
        // bytes. A C2 at the very end sees next as 0 and is copied.
        if (utf8 && byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
            out += '?';
            ++i;
        } else if (IsControl(byte) || (!utf8 && byte >= 0x80 && byte <= 0x9F)) {
            out += '?';
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

}  // namespace platform
