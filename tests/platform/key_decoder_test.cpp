// The console keyboard: a terminal's bytes in, PC keys and hot keys out.
#include <curses.h>
#include <fcntl.h>
#include <term.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/terminal_keys.h"

namespace {

using platform::HotKey;
using platform::KeyDecoder;
using namespace std::chrono_literals;

// A PC key without a character is a zero byte and its scan code. The zero is built by count,
// because the literal "\0" would give an empty string.
std::string Scan(int code) { return std::string(1, '\0') + static_cast<char>(code); }

// The decoder is told the time with each call, so the tests move it by adding to this start and
// never sleep.
const KeyDecoder::Time kStart{};

struct Decoded {
    std::vector<std::string> keys;
    std::vector<HotKey> hotKeys;
};

// Keys and hot keys are taken from separate queues, so the order between the two kinds is not seen
// here.
Decoded Drain(KeyDecoder& decoder) {
    Decoded out;
    while (auto key = decoder.takeKey()) out.keys.push_back(*key);
    while (auto key = decoder.takeHotKey()) out.hotKeys.push_back(*key);
    return out;
}

struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> keys;
    std::vector<HotKey> hotKeys = {};
};

// Bytes fed at once, then read when the sequence wait is long over.
void ExpectDecoded(KeyDecoder& decoder, const Case& c) {
    // Feeding alone may leave an Esc or half a sequence pending; the expiry a second later settles
    // it before the queues are read.
    decoder.feed(c.bytes, kStart);
    decoder.expire(kStart + 1s);
    Decoded out = Drain(decoder);
    EXPECT_EQ(out.keys, c.keys) << c.name;
    EXPECT_EQ(out.hotKeys, c.hotKeys) << c.name;
}

TEST(KeyDecoder, TranslatesTerminalBytesIntoPcKeysAndHotKeys) {
    // Some literals are split after \x1b because a hex escape runs on through every hex digit:
    // "\x1bd" would be one escape and not Esc and d. A swallowed sequence ends at its final byte,
    // so in \x1b[1;5Az the A goes with it and z is typed. In the last case \xa9 continues nothing
    // and \xc3 is followed by no continuation, but the b after it is kept.
    const std::vector<Case> cases = {
        {"letters and Enter", "ab\r", {"a", "b", "\r"}},
        {"Backspace as 127", "\x7f", {"\b"}},
        {"Backspace as 8", "\b", {"\b"}},
        {"Ctrl-C is a key", "\x03", {"\x03"}},
        {"arrows in both cursor modes", "\x1b[A\x1bOB\x1b[C\x1bOD", {Scan(72), Scan(80), Scan(77), Scan(75)}},
        {"editing keys", "\x1b[H\x1b[F\x1b[5~\x1b[6~\x1b[2~\x1b[3~",
         {Scan(71), Scan(79), Scan(73), Scan(81), Scan(82), Scan(83)}},
        {"VT220 Home and End", "\x1b[1~\x1b[4~", {Scan(71), Scan(79)}},
        {"function keys that are not hot keys", "\x1bOP\x1bOS\x1b[15~\x1b[20~\x1b[[C",
         {Scan(59), Scan(62), Scan(63), Scan(67), Scan(61)}},
        {"keypad Enter and Shift+Tab", "\x1bOM\x1b[Z", {"\r", Scan(15)}},
        {"F2, F7, F10 of xterm", "\x1bOQ\x1b[18~\x1b[21~", {}, {HotKey::F2, HotKey::F7, HotKey::F10}},
        {"F2 of the Linux console", "\x1b[[B", {}, {HotKey::F2}},
        {"Alt+D and Alt+Shift+D", "\x1b" "d\x1b" "D", {}, {HotKey::AltD, HotKey::AltShiftD}},
        {"second keys for F2, F7, F10", "\x1bs\x1b" "c\x1bx\x1bS\x1b" "C\x1bX", {},
         {HotKey::F2, HotKey::F7, HotKey::F10, HotKey::F2, HotKey::F7, HotKey::F10}},
        {"hot keys among typed keys", "a\x1b[21~b", {"a", "b"}, {HotKey::F10}},
        {"unknown CSI sequences are swallowed", "\x1b[1;5Az\x1b[200~y", {"z", "y"}},
        {"unknown SS3 and Meta keys are swallowed", "\x1bOz\x1bqw", {"w"}},
        {"a control byte ends a broken sequence and is typed", "\x1b[1\r", {"\r"}},
        {"Esc pressed twice", "\x1b\x1b", {"\x1b", "\x1b"}},
        {"UTF-8 letters that code page 437 has", "\xc3\xa9\xc3\x84", {"\x82", "\x8e"}},
        {"UTF-8 characters that it lacks are dropped", "\xe2\x82\xac" "a", {"a"}},
        {"stray UTF-8 bytes are dropped", "a\xa9\xc3" "b", {"a", "b"}},
    };
    for (const Case& c : cases) {
        // A new decoder for each case, so bytes left pending by one cannot change the next.
        KeyDecoder decoder(true);
        ExpectDecoded(decoder, c);
    }
}

TEST(KeyDecoder, NonUtf8TerminalPassesHighBytesThrough) {
    KeyDecoder decoder(false);
    // To a UTF-8 decoder \xe9 would open a three-byte character with \x82 as its second byte. Here
    // each is a key of its own.
    ExpectDecoded(decoder, {"Latin-1 e acute", "\xe9\x82", {"\xe9", "\x82"}});
}

TEST(KeyDecoder, LoneEscIsToldFromASequenceByTime) {
    KeyDecoder decoder(true);
    // With nothing pending there is no time to wait for, and -1 says so.
    EXPECT_EQ(decoder.timeoutMs(kStart), -1);
    decoder.feed("\x1b", kStart);
    EXPECT_EQ(decoder.timeoutMs(kStart), KeyDecoder::kSequenceWaitMs);
    EXPECT_EQ(decoder.timeoutMs(kStart + 20ms), KeyDecoder::kSequenceWaitMs - 20);
    // The limit is tested from both sides: at 49 ms the Esc is still held back, at 50 ms it is a
    // key.
    decoder.expire(kStart + 49ms);
    EXPECT_FALSE(decoder.takeKey());
    decoder.expire(kStart + 50ms);
    EXPECT_EQ(decoder.takeKey(), "\x1b");
    EXPECT_EQ(decoder.timeoutMs(kStart + 50ms), -1);
}

TEST(KeyDecoder, SequenceSplitAcrossReadsIsOneKey) {
    KeyDecoder decoder(true);
    decoder.feed("\x1b", kStart);
    // Each piece comes within the wait, and together they make \x1b[21~, which is F10.
    decoder.feed("[2", kStart + 5ms);
    decoder.feed("1~", kStart + 10ms);
    decoder.expire(kStart + 1s);
    Decoded out = Drain(decoder);
    EXPECT_TRUE(out.keys.empty());
    EXPECT_EQ(out.hotKeys, std::vector<HotKey>{HotKey::F10});
}

TEST(KeyDecoder, KeyAfterTheWaitIsNotPartOfTheEsc) {
    KeyDecoder decoder(true);
    decoder.feed("\x1b", kStart);
    // No expire comes between, so feed itself must notice that 60 ms have passed and give out the
    // Esc first. Otherwise the two would be read as Alt+D.
    decoder.feed("d", kStart + 60ms);
    Decoded out = Drain(decoder);
    EXPECT_EQ(out.keys, (std::vector<std::string>{"\x1b", "d"}));
    EXPECT_TRUE(out.hotKeys.empty());
}

TEST(KeyDecoder, UnfinishedSequenceIsSwallowedWhenTheWaitEnds) {
    KeyDecoder decoder(true);
    decoder.feed("\x1b[", kStart);
    // A lone Esc becomes a key when its time is up, but Esc and a bracket are dropped. The A that
    // follows is then a letter and not the end of an Up arrow.
    decoder.expire(kStart + 60ms);
    decoder.feed("A", kStart + 70ms);
    Decoded out = Drain(decoder);
    EXPECT_EQ(out.keys, std::vector<std::string>{"A"});
}

TEST(KeyDecoder, FloodOfKeysIsBounded) {
    KeyDecoder decoder(true);
    // The decoder drops keys past its bound but must go on reading the bytes, or the F10 at the
    // end would be lost.
    decoder.feed(std::string(100000, 'x') + "\x1b[21~", kStart);
    Decoded out = Drain(decoder);
    EXPECT_LT(out.keys.size(), 1000u);
    EXPECT_EQ(out.hotKeys, std::vector<HotKey>{HotKey::F10});  // still noticed behind the flood
}

// The key database of a terminal whose F-keys no built-in sequence knows (the Sun console).
class TerminfoKeys : public ::testing::Test {
protected:
    void SetUp() override {
        int devNull = ::open("/dev/null", O_RDWR);
        int error = 0;
        // With a place given for the error, setupterm returns a failure; without one it would
        // print a message and end the whole test program.
        ASSERT_EQ(setupterm("sun", devNull, &error), OK) << "terminfo entry sun missing";
        ::close(devNull);
        // This must follow setupterm: the call is given only the decoder, so the keys come from
        // the terminal that curses now holds as current.
        platform::LearnTerminalKeys(decoder);
    }
    void TearDown() override {
        // gtest runs TearDown even after a fatal failure in SetUp, when there may be no terminal
        // to free.
        if (cur_term) del_curterm(cur_term);
    }
    KeyDecoder decoder{true};
};

TEST_F(TerminfoKeys, LearnsFunctionKeysAndKeepsBackspace) {
    // In the order fed these are F2, F7, F10, F1 and Home. The first three are hot keys, while F1
    // and Home come out as scan codes 59 and 71.
    ExpectDecoded(decoder, {"sun F-keys and Home", "\x1b[225z\x1b[230z\x1b[233z\x1b[224z\x1b[214z",
                            {Scan(59), Scan(71)}, {HotKey::F2, HotKey::F7, HotKey::F10}});
    // Its database calls 127 Delete; on the sysop's keyboard it is Backspace all the same.
    ExpectDecoded(decoder, {"127 and 8", "\x7f\b", {"\b", "\b"}});
}

}  // namespace
