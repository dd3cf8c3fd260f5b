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
