#include "startup/entry_text.h"

#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstring>

#include "platform/cp437.h"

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
    std::size_t end = field.find_last_not_of(' ');
    return field.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

bool LocaleIsUtf8() {
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

std::string ForTerminal(std::string_view cp437, bool utf8) {
    std::string text;
    for (char c : cp437) {
        auto byte = static_cast<unsigned char>(c);
        if (utf8) platform::AppendCp437AsUtf8(text, static_cast<std::uint8_t>(byte));
        else text.push_back(platform::Cp437ToAscii(byte));
    }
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
    for (char c : utf8)
        if (!AppendJsonEscape(text, static_cast<unsigned char>(c))) text.push_back(c);
    return text + "\"";
}

}  // namespace startup
