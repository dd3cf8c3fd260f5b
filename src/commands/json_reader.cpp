#include "commands/json_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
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

// A pointer into the text that notes how far the parser has read, so that a refusal of the reader's
// own (too deep, too many values) can say where it is.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator(const char* at, const char** furthest) : at_(at), furthest_(furthest) {}
    reference operator*() const { return *at_; }
    CountingIterator& operator++() {
        ++at_;
        *furthest_ = at_;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
    bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

private:
    const char* at_;
    const char** furthest_;
};

// The parser's events built into values, with the bounds and the messages of this reader.
class TreeBuilder {
public:
    TreeBuilder(std::string_view text, const char** furthest) : text_(text), furthest_(furthest) {}

    JsonValue take() { return std::move(root_); }

    bool null() { return scalar(JsonValue{}); }
    bool boolean(bool value) {
        JsonValue v;
        v.kind = JsonValue::Kind::boolean;
        v.boolean = value;
        return scalar(std::move(v));
    }
    bool number_integer(Json::number_integer_t value) { return number(std::to_string(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return number(std::to_string(value)); }
    bool number_float(Json::number_float_t, const std::string& written) { return number(written); }
    bool string(std::string& value) {
        JsonValue v;
        v.kind = JsonValue::Kind::string;
        v.text = std::move(value);
        return scalar(std::move(v));
    }
    bool binary(Json::binary_t&) { return false; }  // never in JSON text
    bool start_object(std::size_t) {
        JsonValue v;
        v.kind = JsonValue::Kind::object;
        v.members.reserve(12);  // an entry's fields and the few more --list --json gives, in one go
        open_.push_back(place(std::move(v)));
        return true;
    }
    bool key(std::string& name) {
        open_.back()->members.push_back({std::move(name), JsonValue{}});
        return true;
    }
    bool end_object() {
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        JsonValue v;
        v.kind = JsonValue::Kind::array;
        open_.push_back(place(std::move(v)));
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
    bool number(std::string written) {
        JsonValue v;
        v.kind = JsonValue::Kind::number;
        v.text = std::move(written);
        return scalar(std::move(v));
    }

    bool scalar(JsonValue value) {
        place(std::move(value));
        return true;
    }

    // The new value where it belongs: the root, the next item of the open array, or the value of
    // the open object's last member. Bounded in depth and in number.
    JsonValue* place(JsonValue value) {
        std::size_t here = *furthest_ - text_.data();
        std::size_t start = here > 0 ? here - 1 : 0;
        if (open_.size() > kDeepestNesting) Fail(start, "nested deeper than " + std::to_string(kDeepestNesting));
        if (++values_ > kMostJsonValues) Fail(start, "more than " + std::to_string(kMostJsonValues) + " values");
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        JsonValue& container = *open_.back();
        if (container.kind == JsonValue::Kind::array) {
            container.items.push_back(std::move(value));
            return &container.items.back();
        }
        container.members.back().value = std::move(value);
        return &container.members.back().value;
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
    const char** furthest_;
    JsonValue root_;
    std::vector<JsonValue*> open_;
    std::size_t values_ = 0;
};

}  // namespace

const JsonValue* JsonValue::member(std::string_view name) const {
    for (const auto& [key, value] : members)
        if (key == name) return &value;
    return nullptr;
}

JsonValue ReadJson(std::string_view text) {
    const char* furthest = text.data();
    TreeBuilder builder(text, &furthest);
    CountingIterator first(text.data(), &furthest), last(text.data() + text.size(), &furthest);
    Json::sax_parse(first, last, &builder);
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
