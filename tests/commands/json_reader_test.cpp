// JSON read strictly: what RFC 8259 allows and nothing else, with where it goes wrong.
#include <gtest/gtest.h>

#include "commands/json_reader.h"

namespace {

using commands::JsonValue;
using commands::ReadJson;

TEST(JsonReader, ReadsValuesAsWritten) {
    JsonValue value = ReadJson(" {\"entries\": [ {\"name\": \"Caf\\u00e9 \\ud83d\\ude00\\n\", \"n\": -1.5e3}, [], {}, true, null ] }\n");
    const JsonValue* entries = value.member("entries");
    ASSERT_NE(entries, nullptr);
    ASSERT_EQ(entries->items.size(), 5u);
    EXPECT_EQ(entries->items[0].member("name")->text, "Caf\xC3\xA9 \xF0\x9F\x98\x80\n");
    // A number keeps the spelling it had in the JSON; nothing is rounded or converted here.
    EXPECT_EQ(entries->items[0].member("n")->text, "-1.5e3");
    EXPECT_EQ(entries->items[3].kind, JsonValue::Kind::boolean);
    EXPECT_EQ(entries->items[4].kind, JsonValue::Kind::null);
    EXPECT_EQ(ReadJson("\"\xC3\xA9\"").text, "\xC3\xA9");
}

TEST(JsonReader, RefusesWhatIsNotJsonSayingWhere) {
    // Rows that name a line and column pin the position too; the others pin just the message. In
    // "[01]" the 0 is already a whole number, so the complaint is about the 1 where a comma should
    // be. The UTF-8 rows cover a lead byte without its continuation, an overlong form (C0 AF) and
    // an encoded surrogate (ED A0 80).
    const std::pair<std::string, std::string> cases[] = {
        {"", "line 1, column 1: the text ends where a value should be"},
        {"{\"entries\": [", "the text ends where a value should be"},
        {"{\"a\": 1,}", "expected a member's name in quotes"},
        {"[1, 2", "the text ends where a comma or the array's closing bracket should be"},
        {"[1]\n[2]", "line 2, column 1: more after the end of the JSON value"},
        {"{'a': 1}", "expected a member's name in quotes"},
        {"[01]", "expected a comma or the array's closing bracket"},
        {"[1.]", "no digits after a decimal point"},
        {"[tru]", "unknown word"},
        {"[\"a\tb\"]", "a control character inside a string"},
        {"[\"\\x\"]", "an unknown escape"},
        {"[\"\\ud83d\"]", "a lone surrogate"},
        {"[\"\xC3(\"]", "bytes that are not UTF-8"},
        {"[\"\xC0\xAF\"]", "bytes that are not UTF-8"},
        {"[\"\xED\xA0\x80\"]", "bytes that are not UTF-8"},
        {"\"abc", "the text ends inside a string"},
        {std::string(100, '[') + std::string(100, ']'), "nested deeper than 64"},
        {"NaN", "expected a value"},
        {"[1e99999]", "a number too large to read"},
    };
    for (const auto& [text, says] : cases) {
        try {
            ReadJson(text);
            ADD_FAILURE() << "taken: " << text;
        } catch (const commands::JsonError& error) {
            // A search within the message, since the rows leave out its beginning and some leave
            // out the position.
            EXPECT_NE(std::string(error.what()).find(says), std::string::npos) << text << ": " << error.what();
        }
    }
}

// The reader's own bounds say where they are crossed: at the last character the parser has read of
// the value that crosses them (a number's is the character after it), whatever kind of value it is.
TEST(JsonReader, SaysWhereTheTextGoesPastItsBounds) {
    auto repeated = [](const std::string& piece, std::size_t times) {
        std::string text;
        for (std::size_t k = 0; k < times; ++k) text += piece;
        return text;
    };
    // These 64 brackets are still within the bound. The rows open one more array or object after
    // them, or one before, and the error points into the value inside the innermost one. In deep +
    // "[12 ]" the digits stand in columns 66 and 67, so the character after the number is column
    // 68. Columns count characters, not bytes: the two-byte letter in the "false" row takes one
    // column.
    const std::string deep(64, '[');
    const std::pair<std::string, std::string> cases[] = {
        {deep + "[{}", "line 1, column 66: nested deeper than 64"},
        {"[\n" + deep + " \"a\\\"b\"]", "line 2, column 71: nested deeper than 64"},
        {deep + "[12 ]", "line 1, column 68: nested deeper than 64"},
        {deep + "[12", "line 1, column 67: nested deeper than 64"},
        {deep + "[-0.5e+3]", "line 1, column 73: nested deeper than 64"},
        {deep + "[0123]", "line 1, column 67: nested deeper than 64"},
        {deep + "[true]", "line 1, column 69: nested deeper than 64"},
        {deep + "[null", "line 1, column 69: nested deeper than 64"},
        {"[\"\xC3\xA9\", " + deep + "false", "line 1, column 75: nested deeper than 64"},
        {deep + "{\"k\": 5}", "line 1, column 72: nested deeper than 64"},
        {deep + "{\"k\":\n  \"v\"}", "line 2, column 5: nested deeper than 64"},
        // The array and 499,999 numbers are 500,000 values: the string after them is one too many,
        // though a colon follows it.
        {"[" + repeated("0,", 499'999) + "\"x\": 1]", "line 1, column 1000002: more than 500000 values"},
        {"[\n" + repeated("{\"a\":1},\n", 249'999) + "{\"b\":true}]", "line 250001, column 9: more than 500000 values"},
    };
    for (const auto& [text, says] : cases) {
        try {
            ReadJson(text);
            ADD_FAILURE() << "taken: " << text.substr(0, 80);
        } catch (const commands::JsonError& error) {
            // The whole message is compared here, so a position that is off by one fails.
            EXPECT_EQ(error.what(), "not valid JSON at " + says) << text.substr(0, 80);
        }
    }
}

}  // namespace

namespace {

// A number given for a text field is taken as the text a sysop would have written.
TEST(JsonReader, WritesANumberOutInDecimal) {
    // Without an exponent the text stays as written, so 2400.0 keeps its zero. With one, the
    // decimal point is moved and needless zeros go: 2.40e1 becomes 24, 1.5e-2 becomes 0.015, and
    // -0e0 loses its sign.
    const std::pair<const char*, const char*> cases[] = {
        {"2400", "2400"},   {"33.6", "33.6"},   {"2400.0", "2400.0"}, {"-1", "-1"},       {"2.4e3", "2400"},
        {"2.4E+3", "2400"}, {"1.5e-2", "0.015"}, {"15e-1", "1.5"},     {"0e5", "0"},       {"-0e0", "0"},
        {"1e2", "100"},     {"2.40e1", "24"},    {"0.5e1", "5"},       {"123e-3", "0.123"},
    };
    for (const auto& [number, text] : cases) EXPECT_EQ(commands::DecimalTextOf(number).value_or("nothing"), text) << number;
    // The refusals keep a short number from growing into hundreds of digits in either direction.
    // The exponent of twenty nines does not fit in 64 bits, so it has to be refused without
    // overflowing, and 101 digits are refused even with no exponent.
    EXPECT_EQ(commands::DecimalTextOf("1e400"), std::nullopt);
    EXPECT_EQ(commands::DecimalTextOf("1e-400"), std::nullopt);
    EXPECT_EQ(commands::DecimalTextOf("1e99999999999999999999"), std::nullopt);
    EXPECT_EQ(commands::DecimalTextOf(std::string(101, '9')), std::nullopt);
}

}  // namespace
