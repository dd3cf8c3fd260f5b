// The console keyboard: a terminal's bytes in, PC keys and presses of trapped keys out.
#include <curses.h>
#include <fcntl.h>
#include <term.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_keys.h"
#include "support/special_key_names.h"

namespace {

using platform::KeyDecoder;
using platform::SpecialKey;
using namespace std::chrono_literals;

// A PC key without a character is a zero byte followed by its scan code: Scan(72), the up arrow,
// is a zero byte and H. The string is built by length because the zero would end a C string.
std::string Scan(int code) { return std::string(1, '\0') + static_cast<char>(code); }
constexpr SpecialKey F(int number) { return SpecialKey::Function(number); }
constexpr SpecialKey Alt(char letter) { return SpecialKey::Alt(letter); }

// An arbitrary fixed moment. The decoder is told the time with every call, so the tests can move
// through its waits without sleeping.
const KeyDecoder::Time kStart{};

struct Decoded {
    std::vector<std::string> keys;
    std::vector<SpecialKey> trapped;
};

// Empties both queues. They are separate, so the order between an ordinary key and a trapped one
// is not kept, only the order within each.
Decoded Drain(KeyDecoder& decoder) {
    Decoded out;
    while (auto key = decoder.takeKey()) out.keys.push_back(*key);
    while (auto key = decoder.takeTrappedKey()) out.trapped.push_back(*key);
    return out;
}

// One row of a table: the bytes sent and what must come out. Rows that leave out `trapped` expect
// no trapped key at all.
struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> keys;
    std::vector<SpecialKey> trapped = {};
};

// Bytes fed at once, then read when the sequence wait is long over.
void ExpectDecoded(KeyDecoder& decoder, const Case& c) {
    // A second lies far beyond the sequence wait, so a lone Esc at the end of the bytes is settled
    // before the queues are compared.
    decoder.feed(c.bytes, kStart);
    decoder.expire(kStart + 1s);
    Decoded out = Drain(decoder);
    EXPECT_EQ(out.keys, c.keys) << c.name;
    EXPECT_EQ(out.trapped, c.trapped) << c.name;
}

TEST(KeyDecoder, TranslatesTerminalBytesIntoPcKeys) {
    // Rows about swallowed sequences mostly end in a plain letter, which shows that decoding
    // resumes right behind the sequence. Where a letter after \x1b is a hex digit the literal is
    // split, or the letter would be read as part of the escape. In the UTF-8 row, c3 a9 is é and
    // must come out as 82, its place in code page 437.
    const std::vector<Case> cases = {
        {"letters and Enter", "ab\r", {"a", "b", "\r"}},
        {"Backspace as 127", "\x7f", {"\b"}},
        {"Backspace as 8", "\b", {"\b"}},
        {"Ctrl-C is a key", "\x03", {"\x03"}},
        {"arrows in both cursor modes", "\x1b[A\x1bOB\x1b[C\x1bOD", {Scan(72), Scan(80), Scan(77), Scan(75)}},
        {"editing keys", "\x1b[H\x1b[F\x1b[5~\x1b[6~\x1b[2~\x1b[3~",
         {Scan(71), Scan(79), Scan(73), Scan(81), Scan(82), Scan(83)}},
        {"VT220 Home and End", "\x1b[1~\x1b[4~", {Scan(71), Scan(79)}},
        {"function keys of xterm, none trapped",
         "\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
         {Scan(59), Scan(60), Scan(61), Scan(62), Scan(63), Scan(64), Scan(65), Scan(66), Scan(67), Scan(68),
          Scan(133), Scan(134)}},
        {"F1 to F4 of the VT220", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {Scan(59), Scan(60), Scan(61), Scan(62)}},
        {"F1 to F5 of the Linux console", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
         {Scan(59), Scan(60), Scan(61), Scan(62), Scan(63)}},
        {"keypad Enter and Shift+Tab", "\x1bOM\x1b[Z", {"\r", Scan(15)}},
        {"Alt with a letter, not trapped, is swallowed", "\x1b" "d\x1b" "Dx", {"x"}},
        {"unknown CSI sequences are swallowed", "\x1b[1;5Az\x1b[200~y", {"z", "y"}},
        {"unknown SS3 and Meta keys are swallowed", "\x1bOz\x1bqw", {"w"}},
        {"a control byte ends a broken sequence and is typed", "\x1b[1\r", {"\r"}},
        {"Esc pressed twice", "\x1b\x1b", {"\x1b", "\x1b"}},
        {"UTF-8 letters that code page 437 has", "\xc3\xa9\xc3\x84", {"\x82", "\x8e"}},
        {"UTF-8 characters that it lacks are dropped", "\xe2\x82\xac" "a", {"a"}},
        {"stray UTF-8 bytes are dropped", "a\xa9\xc3" "b", {"a", "b"}},
    };
    for (const Case& c : cases) {
        // A new decoder for each row, so that nothing half read or trapped carries over. True
        // means the terminal sends UTF-8.
        KeyDecoder decoder(true);
        ExpectDecoded(decoder, c);
    }
}

TEST(KeyDecoder, KeepsThePressesOfTrappedKeysApart) {
    // Small d and capital X are trapped, while their counterparts are not. The row that sends all
    // four must give just Alt+d and Alt+X and swallow the other two.
    const std::vector<SpecialKey> trapped = {F(2), F(7), F(10), Alt('d'), Alt('X')};
    // In the last row the first Esc is a key by itself and the second belongs to the d, so one
    // ordinary key and one trapped key come out.
    const std::vector<Case> cases = {
        {"F2, F7, F10 of xterm", "\x1bOQ\x1b[18~\x1b[21~", {}, {F(2), F(7), F(10)}},
        {"F2 of the VT220 and of the Linux console", "\x1b[12~\x1b[[B", {}, {F(2), F(2)}},
        {"the other function keys stay keys", "\x1bOP\x1b[19~\x1b[24~", {Scan(59), Scan(66), Scan(134)}},
        {"Alt with a letter is told from Alt with its capital", "\x1b" "d\x1b" "D\x1bx\x1bX", {},
         {Alt('d'), Alt('X')}},
        {"trapped keys among typed keys", "a\x1b[21~b\x1b" "dc", {"a", "b", "c"}, {F(10), Alt('d')}},
        {"a trapped Alt key after Esc pressed alone", "\x1b\x1b" "d", {"\x1b"}, {Alt('d')}},
    };
    for (const Case& c : cases) {
        KeyDecoder decoder(true);
        decoder.trap(trapped);
        ExpectDecoded(decoder, c);
    }
}

TEST(KeyDecoder, TrappingAgainReplacesTheKeysTrappedBefore) {
    KeyDecoder decoder(true);
    decoder.trap({Alt('d'), F(2)});
    decoder.trap({Alt('s')});
    // Alt+d is no longer trapped and vanishes, F2 is an ordinary key again as Scan(60), and Alt+s
    // goes to the trapped queue. The z shows that typing goes on.
    ExpectDecoded(decoder, {"Alt+d and F2 let go, Alt+s trapped", "\x1b" "d\x1bOQ\x1bsz", {Scan(60), "z"}, {Alt('s')}});
    // An empty list lets go of every key: Alt+s is swallowed again and F2 stays an ordinary key.
    decoder.trap({});
    ExpectDecoded(decoder, {"nothing trapped", "\x1bs\x1bOQ", {Scan(60)}});
}

TEST(KeyDecoder, NonUtf8TerminalPassesHighBytesThrough) {
    // False is a terminal that does not send UTF-8. Both bytes must arrive unchanged, where a
    // UTF-8 decoder would drop stray ones.
    KeyDecoder decoder(false);
    ExpectDecoded(decoder, {"Latin-1 e acute", "\xe9\x82", {"\xe9", "\x82"}});
}

TEST(KeyDecoder, LoneEscIsToldFromASequenceByTime) {
    KeyDecoder decoder(true);
    // With nothing pending the answer is -1, which poll understands as waiting without a limit.
    EXPECT_EQ(decoder.timeoutMs(kStart), -1);
    decoder.feed("\x1b", kStart);
    EXPECT_EQ(decoder.timeoutMs(kStart), KeyDecoder::kSequenceWaitMs);
    // The wait counts from the arrival of the Esc, so 20 ms later that much less is left.
    EXPECT_EQ(decoder.timeoutMs(kStart + 20ms), KeyDecoder::kSequenceWaitMs - 20);
    // At 49 ms the Esc may still begin a sequence; at 50 ms it is a key. These figures are written
    // out, so they have to change along with kSequenceWaitMs.
    decoder.expire(kStart + 49ms);
    EXPECT_FALSE(decoder.takeKey());
    decoder.expire(kStart + 50ms);
    EXPECT_EQ(decoder.takeKey(), "\x1b");
    EXPECT_EQ(decoder.timeoutMs(kStart + 50ms), -1);
}

TEST(KeyDecoder, SequenceSplitAcrossReadsIsOneKey) {
    KeyDecoder decoder(true);
    decoder.trap({F(10)});
    // The five bytes of F10 arrive in three reads, 5 ms apart. No piece may come out as a key of
    // its own, neither the Esc nor the digits.
    decoder.feed("\x1b", kStart);
    decoder.feed("[2", kStart + 5ms);
    decoder.feed("1~", kStart + 10ms);
    decoder.expire(kStart + 1s);
    Decoded out = Drain(decoder);
    EXPECT_TRUE(out.keys.empty());
    EXPECT_EQ(out.trapped, std::vector<SpecialKey>{F(10)});
}

TEST(KeyDecoder, KeyAfterTheWaitIsNotPartOfTheEsc) {
    KeyDecoder decoder(true);
    decoder.trap({Alt('d')});
    decoder.feed("\x1b", kStart);
    // There is no call to expire in between: feed itself has to see that 60 ms have gone by and
    // settle the Esc first. Otherwise the d would complete the trapped Alt+d.
    decoder.feed("d", kStart + 60ms);
    Decoded out = Drain(decoder);
    EXPECT_EQ(out.keys, (std::vector<std::string>{"\x1b", "d"}));
    EXPECT_TRUE(out.trapped.empty());
}

TEST(KeyDecoder, UnfinishedSequenceIsSwallowedWhenTheWaitEnds) {
    KeyDecoder decoder(true);
    // An Esc with a bracket is no longer a lone Esc, so it yields no key when its time runs out.
    // The A that follows must then be a letter and not the end of an up arrow.
    decoder.feed("\x1b[", kStart);
    decoder.expire(kStart + 60ms);
    decoder.feed("A", kStart + 70ms);
    Decoded out = Drain(decoder);
    EXPECT_EQ(out.keys, std::vector<std::string>{"A"});
}

TEST(KeyDecoder, FloodOfKeysIsBounded) {
    KeyDecoder decoder(true);
    decoder.trap({F(10)});
    // Of 100,000 letters fewer than 1,000 may be kept. The limit on typed keys must not cost the
    // trapped key at the very end.
    decoder.feed(std::string(100000, 'x') + "\x1b[21~", kStart);
    Decoded out = Drain(decoder);
    EXPECT_LT(out.keys.size(), 1000u);
    EXPECT_EQ(out.trapped, std::vector<SpecialKey>{F(10)});  // still noticed behind the flood
}

// The key database of a terminal whose F-keys no built-in sequence knows (the Sun console).
class TerminfoKeys : public ::testing::Test {
protected:
    // setupterm loads the terminal's entry into the global cur_term. LearnTerminalKeys is given
    // only the decoder, so the entry must be loaded before it is called.
    void SetUp() override {
        // setupterm wants a descriptor, but only the key strings matter here, so no real terminal
        // is involved.
        int devNull = ::open("/dev/null", O_RDWR);
        // With somewhere to put the error, setupterm returns it; given a null pointer it would end
        // the whole process.
        int error = 0;
        ASSERT_EQ(setupterm("sun", devNull, &error), OK) << "terminfo entry sun missing";
        ::close(devNull);
        platform::LearnTerminalKeys(decoder);
    }
    void TearDown() override {
        // cur_term is null when the entry was not found, so it is checked before it is freed.
        if (cur_term) del_curterm(cur_term);
    }
    KeyDecoder decoder{true};
};

TEST_F(TerminfoKeys, LearnsFunctionKeysAndKeepsBackspace) {
    ExpectDecoded(decoder, {"sun F1, F2, F11, F12 and Home, none trapped", "\x1b[224z\x1b[225z\x1b[234z\x1b[235z\x1b[214z",
                            {Scan(59), Scan(60), Scan(133), Scan(134), Scan(71)}});
    // The same decoder goes on: trapping keys must not make it forget the sequences it has
    // learned.
    decoder.trap({F(2), F(7), F(10)});
    // Sent in the order F2, F7, F10, F1, Home: the first three are trapped and the last two stay
    // ordinary keys.
    ExpectDecoded(decoder, {"sun F-keys and Home, three trapped", "\x1b[225z\x1b[230z\x1b[233z\x1b[224z\x1b[214z",
                            {Scan(59), Scan(71)}, {F(2), F(7), F(10)}});
    // Its database calls 127 Delete; on the sysop's keyboard it is Backspace all the same.
    ExpectDecoded(decoder, {"127 and 8", "\x7f\b", {"\b", "\b"}});
}

}  // namespace
