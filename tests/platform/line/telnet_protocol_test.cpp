// The telnet protocol on the way in: what reaches the door of what a client sends, and how the
// door answers the negotiation.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/line/telnet_protocol.h"

namespace {

using platform::TelnetProtocol;

// Telnet's bytes by name.
const std::string IAC = "\xff";
// Strings rather than chars, so that IAC + DONT joins two bytes; two chars would be added as
// integers.
const std::string DONT = "\xfe";
const std::string DO = "\xfd";
const std::string WONT = "\xfc";
const std::string WILL = "\xfb";
const std::string SB = "\xfa";
const std::string SE = "\xf0";
const std::string NOP = "\xf1";
const std::string AYT = "\xf6";
const std::string GA = "\xf9";
// Built from a count and a character, because the literal "\0" would convert to an empty string.
const std::string BINARY(1, '\0');
const std::string ECHO = "\x01";
const std::string SGA = "\x03";
const std::string TTYPE = "\x18";
const std::string NAWS = "\x1f";
const std::string TIMING_MARK = "\x06";
const std::string NUL(1, '\0');

// A literal's bytes, NULs included.
template <std::size_t N>
std::string B(const char (&bytes)[N]) {
    // N counts the literal's closing zero, so B("\x00\x50\x00\x18") has N = 5 and yields four
    // bytes. Building from the pointer alone would stop at the first zero and yield none.
    return std::string(bytes, N - 1);
}

struct Received {
    std::string data;
    std::string replies;
};

// Everything fed in one piece, or byte by byte.
Received Feed(const std::string& bytes, bool byteByByte = false) {
    // A new protocol for each call, so agreed options or a half-read command never leak from one
    // case into the next.
    TelnetProtocol protocol;
    Received got;
    if (!byteByByte) {
        protocol.receive(bytes, got.data, got.replies);
        return got;
    }
    // The protocol and both strings live across the calls, so this passes only if receive appends
    // to them and remembers where in a command it stopped.
    for (char c : bytes) protocol.receive(std::string(1, c), got.data, got.replies);
    return got;
}

struct Case {
    const char* what;
    std::string sent;
    std::string data;
    std::string replies;
};

// The expected replies count from a fresh protocol, in which echo, no go-ahead and binary are
// already agreed. So DO ECHO gets no answer at first, but after DONT ECHO has been answered with
// WONT ECHO, it gets WILL ECHO.
std::vector<Case> Cases() {
    // An LF or NUL after CR is dropped even when a command stands between them, but a data byte
    // between them, such as a doubled 255, keeps it.
    return {
        {"plain text", "Hello, board!", "Hello, board!", ""},
        {"CR LF is one Enter", "a\r\nb", "a\rb", ""},
        {"CR NUL is one Enter", "a\r" + NUL + "b", "a\rb", ""},
        {"two Enters as CR CR", "\r\r", "\r\r", ""},
        {"CR before another character", "\rx", "\rx", ""},
        {"a lone LF stays a line feed", "a\nb", "a\nb", ""},
        {"a NUL not after CR stays", "a" + NUL, "a" + NUL, ""},
        {"CR, a command, then LF", "\r" + IAC + NOP + "\n", "\r", ""},
        {"CR, a sub-negotiation, then NUL", "\r" + IAC + SB + NAWS + B("\x00\x50\x00\x18") + IAC + SE + NUL, "\r", ""},
        {"IAC IAC is 255", "a" + IAC + IAC + "b", "a\xff" "b", ""},
        {"255 after CR ends the Enter", "\r" + IAC + IAC + "\n", "\r\xff\n", ""},
        {"negotiation in the middle of typing", "Ab" + IAC + WILL + NAWS + "cd", "Abcd", IAC + DONT + NAWS},
        {"an option the door does not do is refused", IAC + DO + TIMING_MARK, "", IAC + WONT + TIMING_MARK},
        {"the client's terminal type is refused", IAC + WILL + TTYPE, "", IAC + DONT + TTYPE},
        {"the client's own echo is refused", IAC + WILL + ECHO, "", IAC + DONT + ECHO},
        {"a refusal of what is off is not answered", IAC + WONT + NAWS + IAC + DONT + TTYPE, "", ""},
        {"the door's echo, asked for again, is not answered", IAC + DO + ECHO + IAC + DO + SGA + IAC + DO + BINARY, "", ""},
        {"the client's binary and no go-ahead, agreed late", IAC + WILL + BINARY + IAC + WILL + SGA, "", ""},
        {"echo turned off and on again", IAC + DONT + ECHO + IAC + DO + ECHO, "", IAC + WONT + ECHO + IAC + WILL + ECHO},
        {"the client's binary turned off and on again", IAC + WONT + BINARY + IAC + WILL + BINARY, "",
         IAC + DONT + BINARY + IAC + DO + BINARY},
        {"a sub-negotiation is dropped", "x" + IAC + SB + NAWS + B("\x00\x50\x00\x19") + IAC + SE + "y", "xy", ""},
        {"255 inside a sub-negotiation", IAC + SB + NAWS + B("\x00\xff\xff\x00\x19") + IAC + SE + "z", "z", ""},
        {"a sub-negotiation ended by another command", IAC + SB + TTYPE + B("\x00xterm") + IAC + WILL + NAWS + "q", "q",
         IAC + DONT + NAWS},
        {"two-byte commands are dropped", "a" + IAC + NOP + "b" + IAC + AYT + "c" + IAC + GA + IAC + SE, "abc", ""},
        {"IAC and a byte that is no command", "a" + IAC + "Zb", "ab", ""},
    };
}

TEST(TelnetProtocol, WhatReachesTheDoorAndWhatItAnswers) {
    for (const Case& c : Cases()) {
        // The expectations do not stop the loop, so the case's name is attached to each failure.
        SCOPED_TRACE(c.what);
        Received whole = Feed(c.sent);
        EXPECT_EQ(whole.data, c.data);
        EXPECT_EQ(whole.replies, c.replies);
        // A command cut anywhere by the packets it came in is the same command.
        Received pieces = Feed(c.sent, true);
        EXPECT_EQ(pieces.data, c.data);
        EXPECT_EQ(pieces.replies, c.replies);
    }
}

TEST(TelnetProtocol, AStreamCutInsideACommandKeepsItsBytesOutOfTheData) {
    // The last cut is the subtle one: an IAC inside a sub-negotiation may yet turn out to be its
    // end or half of a doubled 255.
    const std::vector<std::string> cuts = {IAC, IAC + WILL, IAC + SB, IAC + SB + NAWS + B("\x00\x50"), IAC + SB + TTYPE + IAC};
    for (const std::string& cut : cuts) {
        TelnetProtocol protocol;
        std::string data, replies;
        protocol.receive("typed" + cut, data, replies);
        EXPECT_EQ(data, "typed");
        EXPECT_TRUE(protocol.inCommand());
    }
}

TEST(TelnetProtocol, ASubNegotiationThatNeverEndsSwallowsWhatFollowsAndKeepsNothing) {
    TelnetProtocol protocol;
    std::string data, replies;
    protocol.receive(IAC + SB + TTYPE, data, replies);
    // About a million bytes without one IAC, so nothing here can end the sub-negotiation, and its
    // CR LF pairs are not Enters.
    for (int i = 0; i < 1000; ++i) protocol.receive(std::string(1000, 'x') + "\r\n", data, replies);
    EXPECT_EQ(data, "");
    EXPECT_EQ(replies, "");
    EXPECT_TRUE(protocol.inCommand());
    // The same protocol goes on: IAC SE closes the sub-negotiation and the very next byte is data
    // again.
    protocol.receive(IAC + SE + "ok", data, replies);
    EXPECT_EQ(data, "ok");
    EXPECT_FALSE(protocol.inCommand());
}

TEST(TelnetProtocol, EveryByteTheDoorSendsGoesOutAsItIsBut255Doubled) {
    std::string all;
    // The counter is an int, since a char could never reach 256. In this rising order CR is
    // followed by 14, not by LF or NUL, so the way back through Feed drops nothing.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    std::string out;
    TelnetProtocol::escape(all, out);
    // 255 is the last byte of the text, so doubling it is the same as adding one more at the end:
    // 257 bytes in all.
    EXPECT_EQ(out, all + "\xff");
    // And the door's bytes come back as they were through the protocol at the far end.
    EXPECT_EQ(Feed(out).data, all);
}

}  // namespace
