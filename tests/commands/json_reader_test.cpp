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
    EXPECT_EQ(entries->items[0].member("n")->text, "-1.5e3");
    EXPECT_EQ(entries->items[3].kind, JsonValue::Kind::boolean);
    EXPECT_EQ(entries->items[4].kind, JsonValue::Kind::null);
    EXPECT_EQ(ReadJson("\"\xC3\xA9\"").text, "\xC3\xA9");
}

TEST(JsonReader, RefusesWhatIsNotJsonSayingWhere) {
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
            EXPECT_NE(std::string(error.what()).find(says), std::string::npos) << text << ": " << error.what();
        }
    }
}

}  // namespace

namespace {

// A number given for a text field is taken as the text a sysop would have written.
TEST(JsonReader, WritesANumberOutInDecimal) {
    const std::pair<const char*, const char*> cases[] = {
        {"2400", "2400"},   {"33.6", "33.6"},   {"2400.0", "2400.0"}, {"-1", "-1"},       {"2.4e3", "2400"},
        {"2.4E+3", "2400"}, {"1.5e-2", "0.015"}, {"15e-1", "1.5"},     {"0e5", "0"},       {"-0e0", "0"},
        {"1e2", "100"},     {"2.40e1", "24"},    {"0.5e1", "5"},       {"123e-3", "0.123"},
    };
    for (const auto& [number, text] : cases) EXPECT_EQ(commands::DecimalTextOf(number).value_or("nothing"), text) << number;
    EXPECT_EQ(commands::DecimalTextOf("1e400"), std::nullopt);
    EXPECT_EQ(commands::DecimalTextOf("1e-400"), std::nullopt);
    EXPECT_EQ(commands::DecimalTextOf("1e99999999999999999999"), std::nullopt);
    EXPECT_EQ(commands::DecimalTextOf(std::string(101, '9')), std::nullopt);
}

}  // namespace
