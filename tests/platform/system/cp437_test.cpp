// Code page 437 written into a buffer: the same characters as encoding each byte's code point alone,
// whatever the byte and wherever it falls against the eight-byte words the writers go through.
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/system/cp437.h"

namespace {

// UTF-8 of one code point, worked out the long way.
std::string Utf8Of(char32_t code) {
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

std::string Expected(std::string_view cp437, bool utf8) {
    std::string out;
    for (char c : cp437) {
        auto byte = static_cast<std::uint8_t>(c);
        out += utf8 ? Utf8Of(platform::Cp437ToUnicode(byte)) : std::string(1, platform::Cp437ToAscii(byte));
    }
    return out;
}

std::string Put(std::string_view cp437, bool utf8) {
    std::string buffer(platform::kMostUtf8BytesPerCp437Byte * cp437.size() + 1, '\0');
    char* end = utf8 ? platform::PutCp437AsUtf8(buffer.data(), cp437) : platform::PutCp437AsAscii(buffer.data(), cp437);
    buffer.resize(static_cast<std::size_t>(end - buffer.data()));
    return buffer;
}

TEST(Cp437, EachByteAloneIsItsCharacter) {
    for (int b = 0; b < 256; ++b) {
        auto byte = static_cast<std::uint8_t>(b);
        EXPECT_EQ(std::string(platform::Cp437AsUtf8(byte)), Utf8Of(platform::Cp437ToUnicode(byte))) << b;
        std::string appended = "x";
        platform::AppendCp437AsUtf8(appended, byte);
        EXPECT_EQ(appended, "x" + Utf8Of(platform::Cp437ToUnicode(byte))) << b;
    }
}

// Every byte at every place of texts of 1 to 20 printable letters, so that it falls inside a
// whole word, in the last short word, or in the text's overlapping last word.
TEST(Cp437, EveryByteAnywhereInAText) {
    for (bool utf8 : {true, false})
        for (std::size_t length = 1; length <= 20; ++length)
            for (std::size_t at = 0; at < length; ++at)
                for (int b = 0; b < 256; ++b) {
                    std::string text(length, 'a');
                    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('A' + i);
                    text[at] = static_cast<char>(b);
                    ASSERT_EQ(Put(text, utf8), Expected(text, utf8)) << "utf8 " << utf8 << ", byte " << b << " at " << at
                                                                     << " of " << length;
                }
}

TEST(Cp437, PrintableAsciiIsItself) {
    std::string ascii;
    for (char c = ' '; c < 0x7F; ++c) ascii += c;
    EXPECT_EQ(Put(ascii, true), ascii);
    EXPECT_EQ(Put(ascii, false), ascii);
    EXPECT_EQ(Put("", true), "");
    // The last word overlaps bytes already written that were not one byte each: not taken as a word.
    EXPECT_EQ(Put("\xB3\xC4" "abcdefghi", true), "\u2502\u2500abcdefghi");
}

}  // namespace
