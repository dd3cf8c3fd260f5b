// The caller's line in UTF-8: code page 437 out as UTF-8, typed UTF-8 in as code page 437.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/system/cp437.h"
#include "platform/line/utf8_line.h"

namespace {

// The bytes below the converting line: what it was sent, and what the caller's terminal sent,
// handed over in the pieces the test gives.
struct Wire {
    std::string sent;
    std::deque<std::string> pieces;
    std::string piece;
};

class WireLine final : public platform::CallerLine {
public:
    explicit WireLine(Wire& wire) : wire_(wire) {}
    void write(std::string_view bytes) override { wire_.sent.append(bytes); }
    void flush() override {}
    int waiting() override {
        if (wire_.piece.empty() && !wire_.pieces.empty()) {
            wire_.piece = wire_.pieces.front();
            wire_.pieces.pop_front();
        }
        return static_cast<int>(wire_.piece.size());
    }
    std::uint8_t readOne() override {
        auto byte = static_cast<std::uint8_t>(wire_.piece.front());
        wire_.piece.erase(0, 1);
        return byte;
    }
    bool carrierDetected() override { return true; }
    void drain() override {}
    void close() override {}

private:
    Wire& wire_;
};

std::string ReadAll(platform::CallerLine& line) {
    std::string got;
    while (line.waiting() > 0) got += static_cast<char>(line.readOne());
    return got;
}

std::string Utf8Of(std::uint8_t byte) {
    Wire wire;
    platform::Utf8Line line(std::make_unique<WireLine>(wire));
    line.write(std::string(1, static_cast<char>(byte)));
    return wire.sent;
}

TEST(Utf8Line, AsciiAndControlCodesGoAsTheyAreAndCodePage437AsItsCharacters) {
    Wire wire;
    platform::Utf8Line line(std::make_unique<WireLine>(wire));
    line.write("\x1b[2J\x1b[1;33;40m\xc9\xcd\xbb Ann\xb3\r\n\x07\b \b");
    EXPECT_EQ(wire.sent, "\x1b[2J\x1b[1;33;40m\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 Ann\xe2\x94\x82\r\n\x07\b \b");
    EXPECT_EQ(Utf8Of(0x7f), "\xe2\x8c\x82");  // the house
    EXPECT_EQ(Utf8Of(0x82), "\xc3\xa9");
    EXPECT_EQ(Utf8Of(0xff), "\xc2\xa0");
}

// All but the house, 127, which is the Delete key as a byte (see below).
TEST(Utf8Line, EveryCodePage437CharacterComesBackAsItsByte) {
    for (int b = 128; b < 256; ++b) {
        Wire wire;
        platform::Utf8Line line(std::make_unique<WireLine>(wire));
        wire.pieces.push_back(Utf8Of(static_cast<std::uint8_t>(b)));
        EXPECT_EQ(ReadAll(line), std::string(1, static_cast<char>(b))) << b;
    }
}

TEST(Utf8Line, WhatCodePage437DoesNotHaveAndWhatIsNoUtf8IsDropped) {
    struct Case {
        const char* what;
        std::vector<std::string> pieces;
        std::string read;
    };
    const std::vector<Case> cases = {
        {"ASCII", {"Hello\r"}, "Hello\r"},
        {"DEL stays DEL", {"\x7f"}, "\x7f"},
        {"a house, code page 437's 127, is no Delete", {"I\xe2\x8c\x82J"}, "IJ"},
        {"a euro sign", {"a\xe2\x82\xac" "b"}, "ab"},
        {"an emoji", {"a\xf0\x9f\x98\x80" "b"}, "ab"},
        {"a character cut short", {"\xc3(x"}, "(x"},
        {"a stray continuation byte", {"\x80\xbf" "a"}, "a"},
        {"an overlong slash", {"\xc0\xaf\xe0\x80\xaf" "a"}, "a"},
        {"a surrogate", {"\xed\xa0\x80" "a"}, "a"},
        {"beyond Unicode", {"\xf4\x90\x80\x80\xf5" "a"}, "a"},
        {"latin-1 bytes", {"caf\xe9 \xff"}, "caf "},
        {"a character split between two pieces", {"\xe2\x95", "\x90"}, "\xcd"},
        {"one split over three pieces", {"x\xe2", "\x95", "\x97y"}, "x\xbby"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Wire wire;
        platform::Utf8Line line(std::make_unique<WireLine>(wire));
        for (const auto& piece : c.pieces) wire.pieces.push_back(piece);
        std::string got;
        for (std::size_t i = 0; i < c.pieces.size() + 1; ++i) got += ReadAll(line);
        EXPECT_EQ(got, c.read);
    }
}

// A host that converts the door's output itself (NORVIKA_CALLER_CHARSET=utf-8-input): code page
// 437 goes out untouched, and typed UTF-8 comes in as code page 437; a byte above 127 that is no
// part of UTF-8 is a code page 437 character a terminal sent as it is.
TEST(Utf8Line, TypedOnlyLeavesTheOutputAndReadsTheTypingAsUtf8) {
    Wire out;
    platform::Utf8Line outgoing(std::make_unique<WireLine>(out), platform::Utf8Way::TypedOnly);
    outgoing.write("\x1b[1;33;40m\xc9\xcd\xbb Caf\x82\r\n");
    EXPECT_EQ(out.sent, "\x1b[1;33;40m\xc9\xcd\xbb Caf\x82\r\n");

    struct Case {
        const char* what;
        std::vector<std::string> pieces;
        std::string read;
    };
    const std::vector<Case> cases = {
        {"accents in UTF-8", {"\x43\x61\x66\xc3\xa9\x20\x5a\xc3\xbc\x72\x69\x63\x68"},
         "\x43\x61\x66\x82\x20\x5a\x81\x72\x69\x63\x68"},
        {"a lone code page 437 byte", {"\x82"}, "\x82"},
        {"code page 437 accents as they are", {"Caf\x82 Z\x81rich"}, "Caf\x82 Z\x81rich"},
        {"a lead byte cut short", {"\xc3(x"}, "\xc3(x"},
        {"a box character of code page 437 before a letter", {"\xda" "a"}, "\xda" "a"},
        {"bytes no UTF-8 character starts with", {"\xc0\xfe\xff"}, "\xc0\xfe\xff"},
        {"an overlong slash", {"\xe0\x80\xaf" "a"}, "\xe0\x80\xaf" "a"},
        {"a surrogate", {"\xed\xa0\x80"}, "\xed\xa0\x80"},
        {"a euro sign, which code page 437 lacks", {"a\xe2\x82\xac" "b"}, "ab"},
        {"a character split between two pieces", {"Z\xc3", "\xbc"}, "Z\x81"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Wire wire;
        platform::Utf8Line line(std::make_unique<WireLine>(wire), platform::Utf8Way::TypedOnly);
        for (const auto& piece : c.pieces) wire.pieces.push_back(piece);
        std::string got;
        for (std::size_t i = 0; i < c.pieces.size() + 1; ++i) got += ReadAll(line);
        EXPECT_EQ(got, c.read);
    }
}

// A line of nothing but bytes that are dropped has nothing waiting, however long it is, and each
// look takes only what the line holds at that moment: a caller who keeps sending such bytes never
// keeps the door from its wait, its checks and its clock.
TEST(Utf8Line, ALineOfDroppedBytesHasNothingWaitingAndEachLookTakesOnePiece) {
    const std::vector<std::pair<const char*, std::string>> floods = {
        {"lone continuation bytes", std::string(4096, '\x80')},
        {"emoji", [] {
             std::string emoji;
             for (int i = 0; i < 1024; ++i) emoji += "\xf0\x9f\x98\x80";
             return emoji;
         }()},
    };
    for (const auto& [name, piece] : floods) {
        SCOPED_TRACE(name);
        Wire wire;
        platform::Utf8Line line(std::make_unique<WireLine>(wire));
        for (int i = 0; i < 100; ++i) wire.pieces.push_back(piece);
        for (int look = 1; look <= 100; ++look) {
            EXPECT_EQ(line.waiting(), 0);
            EXPECT_EQ(wire.pieces.size(), static_cast<std::size_t>(100 - look));
        }
        wire.pieces.push_back("a");
        EXPECT_EQ(ReadAll(line), "a");
    }
}

}  // namespace
