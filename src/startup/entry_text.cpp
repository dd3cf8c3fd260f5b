#include "startup/entry_text.h"

#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstring>

#include "platform/system/cp437.h"

namespace startup {
namespace {

// JSON's escapes for the characters that need one (RFC 8259, section 7); nothing for the others.
bool AppendJsonEscape(std::string& text, unsigned char byte) {
    switch (byte) {
    case '"': text += "\\\""; return true;
    case '\\': text += "\\\\"; return true;
    case '\n': text += "\\n"; return true;
    case '\r': text += "\\r"; return true;
    case '\t': text += "\\t"; return true;
    default: break;
    }
    if (byte >= 0x20 && byte != 0x7F) return false;
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", byte);
    text += escape;
    return true;
}

// The length of the well-formed UTF-8 sequence at the start of `text` (RFC 3629: no overlong forms,
// no surrogates, nothing past U+10FFFF), or 0 when the first byte starts none.
std::size_t Utf8SequenceLength(std::string_view text) {
    auto at = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = at(0);
    if (lead < 0x80) return 1;
    std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || text.size() < length) return 0;
    // The second byte's range depends on the lead; the others are plain continuation bytes.
    unsigned char low = 0x80, high = 0xBF;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    if (at(1) < low || at(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (at(i) < 0x80 || at(i) > 0xBF) return 0;
    return length;
}

}  // namespace

const std::array<NamedField, 7>& NamedFields() {
    using directory::Field;
    static const std::array<NamedField, 7> fields = {{
        {Field::bbsName, "name"},
        {Field::phoneNumber, "phone"},
        {Field::maxBaud, "baud"},
        {Field::sysopName, "sysop"},
        {Field::bbsType, "type"},
        {Field::hours, "hours"},
        {Field::notes, "notes"},
    }};
    return fields;
}

const char* NameOf(directory::Field field) { return NamedFields()[static_cast<std::size_t>(field)].name; }

std::string_view Unpadded(std::string_view field) {
    std::size_t end = field.size();
    while (end > 0 && field[end - 1] == ' ') --end;
    return field.substr(0, end);
}

bool LocaleIsUtf8() {
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

char* PutForTerminal(char* out, std::string_view cp437, bool utf8) {
    // Printable ASCII is itself either way; a control byte is the PC's glyph for it.
    return utf8 ? platform::PutCp437AsUtf8(out, cp437) : platform::PutCp437AsAscii(out, cp437);
}

void AppendForTerminal(std::string& text, std::string_view cp437, bool utf8) {
    std::size_t before = text.size();
    text.resize(before + kMostTerminalBytesPerByte * cp437.size());
    char* end = PutForTerminal(text.data() + before, cp437, utf8);
    text.resize(static_cast<std::size_t>(end - text.data()));
}

std::string ForTerminal(std::string_view cp437, bool utf8) {
    std::string text;
    AppendForTerminal(text, cp437, utf8);
    return text;
}

std::string JsonString(std::string_view cp437) {
    std::string text = "\"";
    for (char c : cp437) {
        auto byte = static_cast<unsigned char>(c);
        if (!AppendJsonEscape(text, byte)) platform::AppendCp437AsUtf8(text, static_cast<std::uint8_t>(byte));
    }
    return text + "\"";
}

std::string JsonStringOfUtf8(std::string_view utf8) {
    std::string text = "\"";
    while (!utf8.empty()) {
        std::size_t length = Utf8SequenceLength(utf8);
        if (length == 0) {
            text += "\xEF\xBF\xBD";  // U+FFFD REPLACEMENT CHARACTER, for one byte that is no UTF-8
            length = 1;
        } else if (length > 1 || !AppendJsonEscape(text, static_cast<unsigned char>(utf8[0]))) {
            text.append(utf8.substr(0, length));
        }
        utf8.remove_prefix(length);
    }
    return text + "\"";
}

}  // namespace startup
