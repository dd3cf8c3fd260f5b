#pragma once
// Code page 437, the PC's character set, as the terminal shows it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

char32_t Cp437ToUnicode(std::uint8_t byte);
// The code page 437 byte of a Unicode character above ASCII, the PC's glyphs for 1 to 31 aside,
// or nothing when code page 437 does not have it.
std::optional<std::uint8_t> Cp437FromUnicode(char32_t code);
char Cp437ToAscii(std::uint8_t byte);
// The byte's character as UTF-8 (one to three bytes), from a table; it lives as long as the program.
std::string_view Cp437AsUtf8(std::uint8_t byte);
// Appends the byte's character as UTF-8.
void AppendCp437AsUtf8(std::string& out, std::uint8_t byte);
// The text's characters into a buffer with room for kMostUtf8BytesPerCp437Byte bytes a byte (UTF-8),
// or one byte a byte (the ASCII look-alikes); each returns the end of what it wrote.
constexpr std::size_t kMostUtf8BytesPerCp437Byte = 3;
char* PutCp437AsUtf8(char* out, std::string_view cp437);
char* PutCp437AsAscii(char* out, std::string_view cp437);
// Source text is written in UTF-8; this turns box-drawing art into the bytes the door prints.
std::string Cp437FromUtf8(std::string_view utf8);

}  // namespace platform
