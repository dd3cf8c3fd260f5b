#pragma once
// JSON text (RFC 8259) read whole and strictly into values by nlohmann's parser, for the lists other
// boards publish: a text that is not JSON is refused with where it goes wrong, never half taken.
// Bounded: nesting deeper than 64 and more than kMostJsonValues values are refused too.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace commands {

constexpr std::size_t kMostJsonValues = 500'000;

struct JsonValue {
    enum class Kind { null, boolean, number, string, array, object };
    Kind kind = Kind::null;
    bool boolean = false;
    std::string text;  // a string's characters in UTF-8; a number as written
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;  // in their order; a repeated name kept twice

    // The first member of that name, or nullptr.
    const JsonValue* member(std::string_view name) const;
};

struct JsonError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The one value of the text, blanks around it allowed; throws JsonError saying what is wrong and at
// which line and column.
JsonValue ReadJson(std::string_view text);

}  // namespace commands
