#pragma once
// JSON text (RFC 8259) read whole and strictly into values by nlohmann's parser, for the lists other
// boards publish: a text that is not JSON is refused with where it goes wrong, never half taken.
// Bounded: nesting deeper than 64 and more than kMostJsonValues values are refused too.
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace commands {

constexpr std::size_t kMostJsonValues = 500'000;

struct JsonMember;

struct JsonValue {
    enum class Kind { null, boolean, number, string, array, object };
    Kind kind = Kind::null;
    bool boolean = false;
    std::string text;  // a string's characters in UTF-8; a number as written
    std::vector<JsonValue> items;
    std::vector<JsonMember> members;  // in their order; a repeated name kept twice

    // The first member of that name, or nullptr.
    const JsonValue* member(std::string_view name) const;
};

// A member of an object. Not a std::pair: a pair needs its types whole where it is named, which
// JsonValue is not inside itself (clang's build of the fuzz targets refuses it).
struct JsonMember {
    std::string name;
    JsonValue value;
};

struct JsonError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A number's value written out in decimal without an exponent, as text is: "2400" for 2400 or
// 2.4e3, "0.015" for 1.5e-2. Nothing when that would take more than kLongestDecimalText characters.
constexpr std::size_t kLongestDecimalText = 100;
std::optional<std::string> DecimalTextOf(std::string_view number);

// The one value of the text, blanks around it allowed; throws JsonError saying what is wrong and at
// which line and column.
JsonValue ReadJson(std::string_view text);

// The same, but the items of the text's list (the array that is the whole text, or the array that is
// the value of its first member named `listName`) go to `taker` one by one as each is read, with its
// place in the list from 0, and are kept no further: the list in the value returned is empty. So a
// long list is never held whole. A text that is not JSON throws all the same, wherever it goes wrong.
using JsonItemTaker = std::function<void(const JsonValue& item, std::size_t index)>;
JsonValue ReadJson(std::string_view text, std::string_view listName, const JsonItemTaker* taker);

}  // namespace commands
