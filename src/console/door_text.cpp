/*
 * Converts between text and numbers, and trims or upper-cases text, working on the arguments alone
 * with no door state.
 */
#include "console/door_text.h"

#include <cctype>

namespace console {

std::string UpperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

std::string NumberText(long long value) {
    return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

double NumericValue(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    auto digit = [&](std::size_t at) { return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); };
    double value = 0;
    // From 1e15 on, further digits are skipped, so a long run of them cannot grow the value to
    // infinity.
    for (; digit(i); ++i)
        if (value < 1e15) value = value * 10 + (text[i] - '0');
    // A fraction counts too: "30.5" minutes are thirty and a half.
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        // Each digit weighs a tenth of the one before: "-2.25" gives 2 + 0.2 + 0.05, negated at
        // the end.
        for (++i; digit(i); ++i, scale /= 10) value += (text[i] - '0') * scale;
    }
    return negative ? -value : value;
}

// The result points into the text given and must not outlive it; a text of blanks alone gives an
// empty view.
std::string_view WithoutBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace console
