/*
 * Names an entry's fields and turns their stored code page 437 text into what a terminal can show.
 * ForTerminal and AppendForTerminal both end in PutForTerminal, which picks the conversion by the
 * utf8 flag that callers pass along, such as LocaleIsUtf8's answer.
 */
#include "commands/entry_text.h"

#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstring>

#include "platform/system/cp437.h"

namespace commands {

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

// Uses the field's enum value as the index, so the table's rows must keep the enum's order.
const char* NameOf(directory::Field field) { return NamedFields()[static_cast<std::size_t>(field)].name; }

std::string_view Unpadded(std::string_view field) {
    std::size_t end = field.size();
    while (end > 0 && field[end - 1] == ' ') --end;
    return field.substr(0, end);
}

bool LocaleIsUtf8() {
    // A program starts in the "C" locale; without this call the codeset would not be the
    // environment's.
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
    // PutForTerminal checks no bound, so room for the longest result comes first and the excess is
    // trimmed after.
    text.resize(before + kMostTerminalBytesPerByte * cp437.size());
    char* end = PutForTerminal(text.data() + before, cp437, utf8);
    text.resize(static_cast<std::size_t>(end - text.data()));
}

std::string ForTerminal(std::string_view cp437, bool utf8) {
    std::string text;
    AppendForTerminal(text, cp437, utf8);
    return text;
}

}  // namespace commands
