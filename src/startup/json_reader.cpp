/*
 * Parses JSON text into a tree of JsonValue by recursive descent, and rewrites a JSON number as
 * plain decimal text. ReadJson starts a Reader on the text; its read calls itself for members and
 * items and leaves strings and numbers to their own scanners. They all share one position, and the
 * first mistake throws JsonError with the line and column of that position. Numbers stay as text,
 * so no digit is lost to rounding. DecimalTextOf is a separate step that works on such a text and
 * carries out its exponent.
 */
#include "startup/json_reader.h"

#include <algorithm>

namespace startup {
namespace {

// The outermost value has depth 0, so a value inside 64 containers is read and one inside 65 is
// refused. This bounds the recursion of read, and with it the stack.
constexpr int kDeepestNesting = 64;

// Serves one text once: the position and the count of values are not reset.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    // Blanks may surround the value, but nothing else may follow it: "1 2" fails at column 3.
    JsonValue document() {
        skipBlanks();
        JsonValue value = read(0);
        skipBlanks();
        if (at_ != text_.size()) fail("more after the end of the JSON value");
        return value;
    }

private:
    // Counts line and column from the start of the text, only when there is something to report.
    // UTF-8 continuation bytes do not move the column, so a two-byte letter counts as one
    // character.
    [[noreturn]] void fail(const std::string& what) const {
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < at_ && i < text_.size(); ++i) {
            if (text_[i] == '\n') { ++line; column = 1; }
            else if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ++column;
        }
        throw JsonError("not valid JSON at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what);
    }

    bool atEnd() const { return at_ >= text_.size(); }
    // The zero byte at the end matches none of the characters the grammar asks for, so callers can
    // compare without a bounds check. A real zero byte in the text looks the same; atEnd tells
    // them apart.
    char peek() const { return atEnd() ? '\0' : text_[at_]; }

    void skipBlanks() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++at_;
    }

    void expect(char c, const char* what) {
        if (peek() != c) fail(atEnd() ? std::string("the text ends where ") + what + " should be" : std::string("expected ") + what);
        ++at_;
    }

    // Compares just the word's own length. In "truex" the word passes here, and the "x" fails at
    // the caller's next check.
    void literal(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) fail("unknown word");
        at_ += word.size();
    }

    // Expects the caller to have skipped blanks, and leaves the position just after the value.
    JsonValue read(int depth) {
        if (depth > kDeepestNesting) fail("nested deeper than " + std::to_string(kDeepestNesting));
        // Counts across the whole text, containers included, so many small arrays reach the limit
        // as surely as one long one.
        if (++values_ > kMostJsonValues) fail("more than " + std::to_string(kMostJsonValues) + " values");
        JsonValue value;
        if (atEnd()) fail("the text ends where a value should be");
        char c = peek();
        if (c == '{') {
            value.kind = JsonValue::Kind::object;
            value.members.reserve(12);  // an entry's fields and the few more --list --json gives, in one go
            ++at_;
            skipBlanks();
            if (peek() == '}') { ++at_; return value; }
            for (;;) {
                skipBlanks();
                if (peek() != '"') fail("expected a member's name in quotes");
                std::string name = string();
                skipBlanks();
                expect(':', "a colon after the member's name");
                skipBlanks();
                // A repeated name is not refused: both members are kept in order, and
                // JsonValue::member finds the first.
                value.members.push_back({std::move(name), read(depth + 1)});
                skipBlanks();
                // After a comma the loop demands another name, so a trailing comma as in {"a":1,}
                // is an error.
                if (peek() == ',') { ++at_; continue; }
                expect('}', "a comma or the object's closing brace");
                return value;
            }
        }
        if (c == '[') {
            value.kind = JsonValue::Kind::array;
            ++at_;
            skipBlanks();
            if (peek() == ']') { ++at_; return value; }
            for (;;) {
                skipBlanks();
                value.items.push_back(read(depth + 1));
                skipBlanks();
                // Here too a trailing comma fails: in "[1,]" read meets the bracket and expects a
                // value.
                if (peek() == ',') { ++at_; continue; }
                expect(']', "a comma or the array's closing bracket");
                return value;
            }
        }
        if (c == '"') {
            value.kind = JsonValue::Kind::string;
            value.text = string();
            return value;
        }
        if (c == 't') { literal("true"); value.kind = JsonValue::Kind::boolean; value.boolean = true; return value; }
        // Leaves boolean as a fresh JsonValue has it, just as null below leaves the kind; both
        // rest on the defaults of that type.
        if (c == 'f') { literal("false"); value.kind = JsonValue::Kind::boolean; return value; }
        if (c == 'n') { literal("null"); return value; }
        if (c == '-' || (c >= '0' && c <= '9')) {
            value.kind = JsonValue::Kind::number;
            value.text = number();
            return value;
        }
        fail("expected a value");
    }

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // Checks the form and returns the characters unchanged. A leading 0 ends the whole part, so
    // "012" yields "0" and the caller fails on the "1". Digits are required after a point and in
    // an exponent, and DecimalTextOf relies on that.
    std::string number() {
        std::size_t start = at_;
        if (peek() == '-') ++at_;
        if (peek() == '0') ++at_;
        else if (IsDigit(peek())) while (IsDigit(peek())) ++at_;
        else fail("a number without digits");
        if (peek() == '.') {
            ++at_;
            if (!IsDigit(peek())) fail("no digits after a decimal point");
            while (IsDigit(peek())) ++at_;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++at_;
            if (peek() == '+' || peek() == '-') ++at_;
            if (!IsDigit(peek())) fail("no digits in an exponent");
            while (IsDigit(peek())) ++at_;
        }
        return std::string(text_.substr(start, at_ - start));
    }

    // Reads exactly four digits in either case: "00e9" gives 0xE9. A text that ends too soon fails
    // like a wrong digit, as peek then returns a zero byte.
    unsigned hex4() {
        unsigned code = 0;
        for (int k = 0; k < 4; ++k) {
            char c = peek();
            unsigned digit;
            if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
            else fail("a \\u escape needs four hexadecimal digits");
            code = code * 16 + digit;
            ++at_;
        }
        return code;
    }

    // Splits the code into groups of six bits behind a lead byte: U+00E9 becomes C3 A9. It checks
    // nothing; string has already ruled out lone surrogates, and a pair cannot exceed U+10FFFF.
    static void AppendUtf8(std::string& out, char32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // One UTF-8 character of the text, checked as RFC 3629 has it.
    void utf8Character(std::string& out) {
        auto lead = static_cast<unsigned char>(peek());
        std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        if (length == 0 || at_ + length > text_.size()) fail("bytes that are not UTF-8");
        // Keeps the lead's own bits: the mask is 0x1F, 0x0F or 0x07 for a length of 2, 3 or 4.
        char32_t code = lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text_[at_ + k]);
            if ((next & 0xC0) != 0x80) fail("bytes that are not UTF-8");
            code = (code << 6) | (next & 0x3F);
        }
        // Refuses overlong forms, surrogates and codes past U+10FFFF. Two bytes need no such test,
        // since the leads C0 and C1 were refused above.
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            fail("bytes that are not UTF-8");
        out.append(text_.substr(at_, length));
        at_ += length;
    }

    std::string string() {
        ++at_;  // the opening quote
        std::string out;
        for (;;) {
            if (atEnd()) fail("the text ends inside a string");
            auto c = static_cast<unsigned char>(peek());
            if (c == '"') { ++at_; return out; }
            if (c < 0x20) fail("a control character inside a string");
            if (c >= 0x80) { utf8Character(out); continue; }
            if (c != '\\') {
                // A run of plain characters at once.
                std::size_t end = at_ + 1;
                // Stops at each byte the outer loop treats specially: a quote, a backslash, a
                // control character or the start of a UTF-8 sequence.
                while (end < text_.size()) {
                    auto next = static_cast<unsigned char>(text_[end]);
                    if (next == '"' || next == '\\' || next < 0x20 || next >= 0x80) break;
                    ++end;
                }
                out.append(text_.substr(at_, end - at_));
                at_ = end;
                continue;
            }
            ++at_;
            char e = peek();
            ++at_;
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                char32_t code = hex4();
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (text_.substr(at_, 2) != "\\u") fail("a lone surrogate in a \\u escape");
                    at_ += 2;
                    char32_t low = hex4();
                    if (low < 0xDC00 || low > 0xDFFF) fail("a lone surrogate in a \\u escape");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    fail("a lone surrogate in a \\u escape");
                }
                AppendUtf8(out, code);
                break;
            }
            // Steps back so that the error points at the character after the backslash, or at the
            // end of the text if there is none.
            default: --at_; fail("an unknown escape");
            }
        }
    }

    // A view, not a copy: the text must outlive the Reader.
    std::string_view text_;
    std::size_t at_ = 0;
    // Values begun so far in the whole text, checked against kMostJsonValues.
    std::size_t values_ = 0;
};

}  // namespace

// Searches in order and returns null when the name is absent. The pointer leads into this value's
// own members, so it is good only while they stay unchanged.
const JsonValue* JsonValue::member(std::string_view name) const {
    for (const auto& [key, value] : members)
        if (key == name) return &value;
    return nullptr;
}

JsonValue ReadJson(std::string_view text) { return Reader(text).document(); }

// Expects a number in the form Reader::number accepts and does not check it again. Gives nothing
// when the result would be longer than kLongestDecimalText. Without an exponent the text is
// returned as written, trailing zeros included.
std::optional<std::string> DecimalTextOf(std::string_view number) {
    std::string sign;
    if (number.starts_with('-')) {
        sign = "-";
        number.remove_prefix(1);
    }
    std::size_t e = number.find_first_of("eE");
    if (e == std::string_view::npos) {
        if (sign.size() + number.size() > kLongestDecimalText) return std::nullopt;
        return sign + std::string(number);  // as written: "2400", "33.6", "2400.0"
    }
    std::string_view mantissa = number.substr(0, e), exponentText = number.substr(e + 1);
    bool negative = exponentText.starts_with('-');
    if (negative || exponentText.starts_with('+')) exponentText.remove_prefix(1);
    long long exponent = 0;
    for (char c : exponentText) {
        exponent = exponent * 10 + (c - '0');
        // Tested at each digit, so a long exponent can neither overflow the sum nor ask for a huge
        // run of zeros below.
        if (exponent > static_cast<long long>(kLongestDecimalText) * 2) return std::nullopt;
    }
    if (negative) exponent = -exponent;
    std::size_t point = mantissa.find('.');
    std::string digits(mantissa.substr(0, point));
    if (point != std::string_view::npos) digits += mantissa.substr(point + 1);
    // Where the decimal point goes among the digits once the exponent has moved it.
    long long at = static_cast<long long>(point == std::string_view::npos ? mantissa.size() : point) + exponent;
    std::string whole, fraction;
    // For "25e-3" the point lands at 2 - 3 = -1, so one zero goes before the digits: 0.025. For
    // "1.5e3" it lands at 1 + 3 = 4, past the two digits, so two zeros follow: 1500. For "1.25e1"
    // it lands at 2, which splits 125 into 12.5.
    if (at <= 0) {
        whole = "0";
        fraction = std::string(static_cast<std::size_t>(-at), '0') + digits;
    } else if (static_cast<std::size_t>(at) >= digits.size()) {
        whole = digits + std::string(static_cast<std::size_t>(at) - digits.size(), '0');
    } else {
        whole = digits.substr(0, static_cast<std::size_t>(at));
        fraction = digits.substr(static_cast<std::size_t>(at));
    }
    // Drops leading zeros but keeps the last digit, so "000" becomes "0" and not an empty text.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    // When nothing but zeros is left, the search returns npos, and npos + 1 wraps to 0, which
    // clears the whole fraction.
    fraction.erase(fraction.find_last_not_of('0') + 1);
    std::string text = sign + whole + (fraction.empty() ? "" : "." + fraction);
    if (text == "-0") text = "0";
    // Measured after the trimming, so zeros that were dropped do not count against the limit.
    if (text.size() > kLongestDecimalText) return std::nullopt;
    return text;
}

}  // namespace startup
