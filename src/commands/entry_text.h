#pragma once
// A directory entry's fields as the sysop's commands show them on a terminal.
#include <array>
#include <string>
#include <string_view>

#include "directory/directory_entry.h"
#include "platform/system/cp437.h"

namespace commands {

struct NamedField {
    directory::Field field;
    const char* name;  // the JSON key; upper-cased, the table's heading
};

// The seven fields in the record's order.
const std::array<NamedField, 7>& NamedFields();
const char* NameOf(directory::Field field);

// The field's text without its padding blanks.
std::string_view Unpadded(std::string_view field);

// Whether this process's locale writes UTF-8 (LC_ALL, LC_CTYPE, LANG).
bool LocaleIsUtf8();
// Code page 437 text as the terminal shows it: UTF-8 in a UTF-8 locale, close ASCII look-alikes in
// any other. A control byte shows as the PC's glyph for it, so nothing typed into a field can
// steer the terminal. One column per byte.
std::string ForTerminal(std::string_view cp437, bool utf8);
void AppendForTerminal(std::string& text, std::string_view cp437, bool utf8);
// The same into a buffer with room for kMostTerminalBytesPerByte bytes a byte; returns its end.
constexpr std::size_t kMostTerminalBytesPerByte = platform::kMostUtf8BytesPerCp437Byte;
char* PutForTerminal(char* out, std::string_view cp437, bool utf8);

}  // namespace commands
