#include "commands/json_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

namespace commands {
namespace {

constexpr std::size_t kDeepestNesting = 64;

// The library's JSON with numbers read as long double: a list's numbers are kept as written, and
// an exponent past a double's (a baud of 1e400) is no reason to refuse the whole list.
using Json = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, long double>;

// Where the parser stood when it gave the text's `n`th value (from 1), all of which before it has
// read as JSON: at the last character of the value's token, or of a number at the character after
// it, which the parser reads to see the number end. Looked for only when a bound is crossed.
std::size_t WhereValueWasRead(std::string_view text, std::size_t n) {
    std::vector<char> open;  // '{' or '[' of each container still open, the innermost last
    bool nameNext = false;    // a string here is a member's name, no value
    std::size_t values = 0;
    auto last = [&text](std::size_t at) { return std::min(at, text.size() - 1); };
    auto isDigit = [&text](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '{' || c == '[') {
            if (++values == n) return i;
            open.push_back(c);
            nameNext = c == '{';
            ++i;
        } else if (c == '}' || c == ']') {
            if (!open.empty()) open.pop_back();
            nameNext = false;
            ++i;
        } else if (c == ',') {
            nameNext = !open.empty() && open.back() == '{';
            ++i;
        } else if (c == '"') {
            std::size_t close = i + 1;
            while (close < text.size() && text[close] != '"') close += text[close] == '\\' ? 2 : 1;
            if (!nameNext && ++values == n) return last(close);
            nameNext = false;
            i = close + 1;
        } else if (c == 't' || c == 'f' || c == 'n') {
            std::size_t length = c == 'f' ? 5 : 4;
            if (++values == n) return last(i + length - 1);
            i += length;
        } else if (c == '-' || isDigit(i)) {
            // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, as the parser reads a number.
            auto digits = [&isDigit](std::size_t at) {
                while (isDigit(at)) ++at;
                return at;
            };
            auto is = [&text](std::size_t at, char a, char b) { return at < text.size() && (text[at] == a || text[at] == b); };
            std::size_t end = i + (c == '-' ? 1 : 0);
            end = is(end, '0', '0') ? end + 1 : digits(end);
            if (is(end, '.', '.')) end = digits(end + 1);
            if (is(end, 'e', 'E')) end = digits(is(end + 1, '+', '-') ? end + 2 : end + 1);
            if (++values == n) return last(end);
            i = end;
        } else {
            if (c == ':') nameNext = false;
            ++i;  // a blank or a colon
        }
    }
    return text.empty() ? 0 : text.size() - 1;
}

// The parser's events built into values, with the bounds and the messages of this reader. With
// someone to take them, the items of the list are handed over one by one as each is read, and one
// value's room serves them all.
class TreeBuilder {
public:
    TreeBuilder(std::string_view text, std::string_view listName, const JsonItemTaker* taker)
        : text_(text), listName_(listName), taker_(taker) {
        open_.reserve(kDeepestNesting + 1);
    }

    JsonValue take() { return std::move(root_); }

    bool null() {
        place();
        return placed();
    }
    bool boolean(bool value) {
        JsonValue& v = place();
        v.kind = JsonValue::Kind::boolean;
        v.boolean = value;
        return placed();
    }
    bool number_integer(Json::number_integer_t value) { return number(std::to_string(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return number(std::to_string(value)); }
    bool number_float(Json::number_float_t, const std::string& written) { return number(written); }
    // The parser's own buffer is copied, not taken: it keeps its room for the next string, and the
    // copy is made to measure.
    bool string(std::string& value) {
        JsonValue& v = place();
        v.kind = JsonValue::Kind::string;
        v.text = value;
        return placed();
    }
    bool binary(Json::binary_t&) { return false; }  // never in JSON text
    bool start_object(std::size_t) {
        JsonValue& v = place();
        v.kind = JsonValue::Kind::object;
        v.members.reserve(12);  // an entry's fields and the few more --list --json gives, in one go
        open_.push_back(&v);
        return true;
    }
    bool key(std::string& name) {
        // The list may be the value of the whole text's first member of its name.
        if (taker_ && open_.size() == 1 && !listNamed_ && name == listName_) listNamed_ = listNext_ = true;
        open_.back()->members.emplace_back().name = name;
        return true;
    }
    bool end_object() {
        if (open_.back() == list_) list_ = nullptr;
        open_.pop_back();
        return placed();
    }
    bool start_array(std::size_t) {
        bool isList = taker_ && (open_.empty() || listNext_);
        JsonValue& v = place();
        v.kind = JsonValue::Kind::array;
        open_.push_back(&v);
        if (isList) list_ = &v;
        return true;
    }
    bool end_array() { return end_object(); }

    // nlohmann's parser says in which part of the text it stopped ("while parsing array") and
    // why; the reader says it as it always has, at the byte where the text goes wrong.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
        std::string what = error.what();
        auto says = [&what](const char* words) { return what.find(words) != std::string::npos; };
        std::size_t at = position > 0 ? std::min(position - 1, text_.size()) : 0;
        bool atEnd = says("unexpected end of input");
        if (says("invalid string")) Fail(at, StringFault(what));
        if (says("number overflow")) Fail(at, "a number too large to read");
        if (says("invalid number")) Fail(at, NumberFault(what));
        if (says("while parsing object key")) Fail(at, "expected a member's name in quotes");
        if (says("invalid literal")) Fail(at, WordStartsAt(at) ? "unknown word" : "expected a value");
        if (says("while parsing object separator")) FailWithEnd(at, atEnd, "a colon after the member's name");
        if (says("while parsing array")) FailWithEnd(at, atEnd, "a comma or the array's closing bracket");
        if (says("while parsing object")) FailWithEnd(at, atEnd, "a comma or the object's closing brace");
        if (says("; expected end of input")) Fail(at, "more after the end of the JSON value");
        FailWithEnd(at, atEnd, "a value");
    }

private:
    bool number(const std::string& written) {
        JsonValue& v = place();
        v.kind = JsonValue::Kind::number;
        v.text = written;
        return placed();
    }

    // A new null value where it belongs, for the caller to make into what the parser gave: the root,
    // the next item of the open array (of the list, the room its items share), or the value of the
    // open object's last member. Bounded in depth and in number.
    JsonValue& place() {
        if (open_.size() > kDeepestNesting)
            Fail(WhereValueWasRead(text_, values_ + 1), "nested deeper than " + std::to_string(kDeepestNesting));
        if (++values_ > kMostJsonValues)
            Fail(WhereValueWasRead(text_, values_), "more than " + std::to_string(kMostJsonValues) + " values");
        listNext_ = false;
        if (open_.empty()) return root_;
        JsonValue& container = *open_.back();
        if (&container == list_) return item_;
        if (container.kind == JsonValue::Kind::array) return container.items.emplace_back();
        return container.members.back().value;
    }

    // A value is whole: when it is an item of the list, it is handed over, and its room emptied for
    // the next (the members' array kept).
    bool placed() {
        if (open_.empty() || open_.back() != list_) return true;
        (*taker_)(item_, items_++);
        item_.kind = JsonValue::Kind::null;
        item_.boolean = false;
        item_.text.clear();
        item_.items.clear();
        item_.members.clear();
        return true;
    }

    // Whether the letters before `at`, where a word went wrong, start as one of JSON's words do
    // (true, false, null), rather than being no word of JSON at all.
    bool WordStartsAt(std::size_t at) const {
        auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
        std::size_t start = at;
        while (start > 0 && isLetter(text_[start - 1])) --start;
        return start < at && (text_[start] == 't' || text_[start] == 'f' || text_[start] == 'n');
    }

    static std::string StringFault(const std::string& what) {
        if (what.find("missing closing quote") != std::string::npos) return "the text ends inside a string";
        if (what.find("control character") != std::string::npos) return "a control character inside a string";
        if (what.find("surrogate") != std::string::npos) return "a lone surrogate in a \\u escape";
        if (what.find("4 hex digits") != std::string::npos) return "a \\u escape needs four hexadecimal digits";
        if (what.find("after backslash") != std::string::npos) return "an unknown escape";
        return "bytes that are not UTF-8";
    }

    static std::string NumberFault(const std::string& what) {
        if (what.find("after '.'") != std::string::npos) return "no digits after a decimal point";
        if (what.find("exponent") != std::string::npos) return "no digits in an exponent";
        return "a number without digits";
    }

    [[noreturn]] void FailWithEnd(std::size_t at, bool atEnd, const std::string& what) const {
        Fail(at, atEnd ? "the text ends where " + what + " should be" : "expected " + what);
    }

    [[noreturn]] void Fail(std::size_t at, const std::string& what) const {
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < at && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line;
                column = 1;
            } else if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) {
                ++column;
            }
        }
        throw JsonError("not valid JSON at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what);
    }

    std::string_view text_;
    std::string_view listName_;
    const JsonItemTaker* taker_;
    JsonValue root_;
    std::vector<JsonValue*> open_;
    std::size_t values_ = 0;
    bool listNamed_ = false;     // the whole text's member of the list's name has been met
    bool listNext_ = false;      // and the value being read is its value
    JsonValue* list_ = nullptr;  // the list while it is open
    JsonValue item_;             // the list's item being read
    std::size_t items_ = 0;      // the items handed over
};

}  // namespace

const JsonValue* JsonValue::member(std::string_view name) const {
    for (const auto& [key, value] : members)
        if (key == name) return &value;
    return nullptr;
}

JsonValue ReadJson(std::string_view text) { return ReadJson(text, "", nullptr); }

JsonValue ReadJson(std::string_view text, std::string_view listName, const JsonItemTaker* taker) {
    TreeBuilder builder(text, listName, taker);
    Json::sax_parse(text.data(), text.data() + text.size(), &builder);
    return builder.take();
}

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
        if (exponent > static_cast<long long>(kLongestDecimalText) * 2) return std::nullopt;
    }
    if (negative) exponent = -exponent;
    std::size_t point = mantissa.find('.');
    std::string digits(mantissa.substr(0, point));
    if (point != std::string_view::npos) digits += mantissa.substr(point + 1);
    // Where the decimal point goes among the digits once the exponent has moved it.
    long long at = static_cast<long long>(point == std::string_view::npos ? mantissa.size() : point) + exponent;
    std::string whole, fraction;
    if (at <= 0) {
        whole = "0";
        fraction = std::string(static_cast<std::size_t>(-at), '0') + digits;
    } else if (static_cast<std::size_t>(at) >= digits.size()) {
        whole = digits + std::string(static_cast<std::size_t>(at) - digits.size(), '0');
    } else {
        whole = digits.substr(0, static_cast<std::size_t>(at));
        fraction = digits.substr(static_cast<std::size_t>(at));
    }
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    fraction.erase(fraction.find_last_not_of('0') + 1);
    std::string text = sign + whole + (fraction.empty() ? "" : "." + fraction);
    if (text == "-0") text = "0";
    if (text.size() > kLongestDecimalText) return std::nullopt;
    return text;
}

}  // namespace commands
