#pragma once
// Text as the door reads, writes and compares it.
#include <string>
#include <string_view>

namespace console {

// Upper case as the door compares texts: the letters a to z only. Bytes above 127 are code page
// 437 characters and stay as they are, whatever the locale.
std::string UpperCase(std::string_view text);
// A text without the blanks around it, as BASIC reads a field.
std::string_view WithoutBlanks(std::string_view text);
// A number as the door writes it: a leading blank when not negative, "-" when negative.
std::string NumberText(long long value);
// The numeric value of a text as the door reads numbers: leading blanks skipped, an optional
// sign and digits; text without a number counts as 0.
double NumericValue(const std::string& text);

}  // namespace console
