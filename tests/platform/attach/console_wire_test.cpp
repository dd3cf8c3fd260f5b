// The messages between a door and a console attached from elsewhere: how a stream is cut into
// them, where it breaks, and each body there and back.
#include <string>

#include <gtest/gtest.h>

#include "platform/terminal/text_screen.h"
#include "platform/attach/console_wire.h"

namespace {

using namespace platform;
using namespace platform::wire;

// Twelve bytes go in one at a time and next() is asked after each, so most calls find only part of
// a header or body. They must give nothing and still leave the reader unbroken. The first message
// is complete at byte 4, the second at byte 7.
TEST(MessageReader, CutsMessagesFedAByteAtATime) {
    // ShellDone has no body and stands in the middle: its header alone completes it, and the bytes
    // after it already belong to the next message.
    std::string stream = Frame(Type::Key, "a") + Frame(Type::ShellDone) + Frame(Type::TrappedKey, SpecialKeyBody(SpecialKey::Function(2)));
    MessageReader reader(kLongestFromClient);
    std::vector<Message> got;
    for (char c : stream) {
        reader.feed(std::string_view(&c, 1));
        while (auto message = reader.next()) got.push_back(*message);
    }
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].type, Type::Key);
    EXPECT_EQ(got[0].body, "a");
    EXPECT_EQ(got[1].type, Type::ShellDone);
    EXPECT_EQ(got[1].body, "");
    EXPECT_EQ(ParseSpecialKey(got[2].body), SpecialKey::Function(2));
    EXPECT_FALSE(reader.broken());
}

// The name becomes part of the test's name, where gtest takes only letters, digits and
// underscores.
struct BrokenStream {
    const char* name;
    std::string bytes;
};

class StreamThatBreaks : public testing::TestWithParam<BrokenStream> {};

// Whatever follows is never read: the other end does not speak this language.
TEST_P(StreamThatBreaks, GivesNothingMore) {
    MessageReader reader(kLongestFromClient);
    // A whole, valid message follows the bad bytes in the same feed, so a reader that skipped
    // ahead to the next good header would be caught here.
    reader.feed(GetParam().bytes + Frame(Type::Key, "a"));
    EXPECT_FALSE(reader.next());
    EXPECT_TRUE(reader.broken());
}

// A header is the type and a two-byte length, high byte first: \x02\0\x11 announces 17 bytes, and
// all 17 follow, so that case fails for its length and not for missing bytes. The request breaks
// on its first byte, 'G', which is 71 and past the last type. Strings that hold zero bytes are
// built with their size, as they would otherwise end at the first zero.
INSTANTIATE_TEST_SUITE_P(
    MessageReader, StreamThatBreaks,
    testing::Values(BrokenStream{"TypeZero", std::string("\0\0\0", 3)},
                    BrokenStream{"TypeBetweenTheTwoRanges", std::string("\x09\0\0", 3)},
                    BrokenStream{"TypePastTheLast", std::string("\x16\0\0", 3)},
                    BrokenStream{"LongerThanTheLimit", std::string("\x02\0\x11", 3) + std::string(17, 'x')},
                    BrokenStream{"HttpRequest", "GET / HTTP/1.0\r\n\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The reader for the door's messages has its own limit. If a screen outgrew it, the reader would
// break on the first look it was sent.
TEST(MessageReader, AScreenFitsTheDoorsLimit) {
    TextScreen screen;
    MessageReader reader(kLongestFromDoor);
    reader.feed(Frame(Type::Screen, ScreenBody(screen)));
    auto message = reader.next();
    ASSERT_TRUE(message);
    EXPECT_TRUE(ParseScreen(message->body));
}

TEST(ScreenBody, ComesBackAsTheSameScreenCellsCursorAndBell) {
    TextScreen door;
    door.setColour(14, 1);
    door.print("\xc9\xcd\xbb Yellow on blue");
    door.setColour(0, 15);
    // Four characters from column 76 end in column 79, so this text does not wrap.
    door.locate(24, 76);
    door.print(" 45 ");
    door.locate(25, 1);
    door.print(std::string(80, '\xdb'));  // the cursor waits in column 80 for the wrap
    door.print("\a");
    door.setCursorVisible(false);

    auto look = ParseScreen(ScreenBody(door));
    ASSERT_TRUE(look);
    EXPECT_EQ(look->bells, 1u);
    TextScreen shown;
    ShowLook(*look, shown, true);
    // A cell compares with its colours, so the blanks must come back in the right colours too.
    for (int r = 1; r <= kScreenRows; ++r)
        for (int c = 1; c <= kScreenColumns; ++c) ASSERT_EQ(shown.cell(r, c), door.cell(r, c)) << r << "," << c;
    EXPECT_EQ(shown.row(), 25);
    EXPECT_EQ(shown.column(), 80);
    EXPECT_FALSE(shown.cursorVisible());
    // The new screen had rung no bell, so this one comes from the look, shown with ringing on.
    EXPECT_EQ(shown.bells(), 1);

    // The same look again changes nothing and rings only when told.
    ShowLook(*look, shown, false);
    EXPECT_EQ(shown.bells(), 1);
}

TEST(ScreenBody, ThatNoScreenCouldHaveIsRefused) {
    // The body starts with 25 rows of 80 cells at two bytes each, which is 4000 bytes. The
    // cursor's row is therefore at offset 4000 and its column at 4001.
    std::string body = ScreenBody(TextScreen());
    // The length must match exactly: one byte less or one byte more is refused.
    EXPECT_FALSE(ParseScreen(body.substr(1)));
    EXPECT_FALSE(ParseScreen(body + "x"));
    for (char control : {'\n', '\r', '\a', '\x1d'}) {
        std::string withControl = body;
        // An even offset is a cell's character and the odd one after it the colour, so 100 is the
        // character in row 1, column 51.
        withControl[100] = control;  // a cell holding a character the screen acts on
        EXPECT_FALSE(ParseScreen(withControl)) << int(control);
    }
    std::string cursorOff = body;
    cursorOff[4000] = 26;  // row 26
    EXPECT_FALSE(ParseScreen(cursorOff));
    // Starts from the good body again, so that the column is the only thing wrong.
    cursorOff = body;
    cursorOff[4001] = 0;  // column 0
    EXPECT_FALSE(ParseScreen(cursorOff));
}

TEST(StatusBody, ComesBackWhole) {
    // The numbers all differ, so two fields swapped on the way would show. 3725 does not fit in
    // one byte, and the \x8e in the name must pass through unchanged.
    CallStatus status{4242, 3, 3725, true, 99, 2, "J\x8ergen Caller", "/srv/bbs/doors/norvika"};
    auto back = ParseStatus(StatusBody(status));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pid, 4242u);
    EXPECT_EQ(back->node, 3u);
    EXPECT_EQ(back->secondsOn, 3725u);
    EXPECT_TRUE(back->consoleAttached);
    EXPECT_EQ(back->consolePid, 99u);
    EXPECT_EQ(back->watchers, 2);
    EXPECT_EQ(back->callerName, "J\x8ergen Caller");
    EXPECT_EQ(back->directory, "/srv/bbs/doors/norvika");
}

TEST(StatusBody, CutShortOrWithBytesOverIsRefused) {
    std::string body = StatusBody(CallStatus{1, 2, 3, false, 0, 0, "Ann", "/d"});
    // Tries each shorter length from nothing up to one byte less than the whole, so a cut inside a
    // number or a name is covered as well.
    for (std::size_t size = 0; size < body.size(); ++size) EXPECT_FALSE(ParseStatus(body.substr(0, size))) << size;
    EXPECT_FALSE(ParseStatus(body + "x"));
    std::string flag = body;
    // Three four-byte numbers come first (pid, node and seconds), which puts the flag at offset
    // 12.
    flag[12] = 2;  // attached is 0 or 1
    EXPECT_FALSE(ParseStatus(flag));
}

TEST(Hello, IsKnownOnlyByItsMarkAndAModeOfThisDoor) {
    for (Mode mode : {Mode::Query, Mode::Attach, Mode::Watch}) {
        auto hello = ParseHello(HelloBody(mode));
        ASSERT_TRUE(hello);
        EXPECT_EQ(hello->mode, mode);
        EXPECT_EQ(hello->version, kVersion);
    }
    // Four bytes of mark, then the version at offset 4 and the mode at offset 5. Cutting to five
    // bytes leaves out the mode, and 3 is the first value past the three modes.
    std::string body = HelloBody(Mode::Attach);
    EXPECT_FALSE(ParseHello("XVDC" + body.substr(4)));
    EXPECT_FALSE(ParseHello(body.substr(0, 5)));
    EXPECT_FALSE(ParseHello(body.substr(0, 5) + char(3)));
    // A later version is told apart, so that the door can say so.
    body[4] = 2;
    ASSERT_TRUE(ParseHello(body));
    EXPECT_EQ(ParseHello(body)->version, 2);
}

TEST(SpecialKeyBody, TakesOnlyTheKeysAKeyboardHas) {
    for (SpecialKey key : {SpecialKey::Function(1), SpecialKey::Function(12), SpecialKey::Alt('d'), SpecialKey::Alt('D')})
        EXPECT_EQ(ParseSpecialKey(SpecialKeyBody(key)), key);
    // The first byte is the kind, 0 for a function key and 1 for Alt, and the second the key.
    // Refused are F0, F13, Alt with something other than a letter, an unknown kind, and bodies of
    // one or three bytes. The braces make each number one character, so zero bytes count.
    for (std::string body : {std::string{0, 0}, std::string{0, 13}, std::string{1, '1'}, std::string{1, '\x1b'},
                             std::string{2, 'd'}, std::string{0}, std::string{0, 2, 0}})
        EXPECT_FALSE(ParseSpecialKey(body)) << testing::PrintToString(body);
    auto keys = ParseKeyList(KeyListBody({SpecialKey::Alt('d'), SpecialKey::Function(10)}));
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->size(), 2u);
    // A list is read two bytes to a key, so three bytes leave half a key over.
    EXPECT_FALSE(ParseKeyList(std::string{0, 2, 0}));
}

TEST(OrdinaryKey, IsOneCharacterOrZeroAndAScanCode) {
    EXPECT_TRUE(IsOrdinaryKey("a"));
    EXPECT_TRUE(IsOrdinaryKey(std::string("\0H", 2)));
    EXPECT_FALSE(IsOrdinaryKey(""));
    // Two characters are one key only if the first is zero.
    EXPECT_FALSE(IsOrdinaryKey("ab"));
    EXPECT_FALSE(IsOrdinaryKey("abc"));
}

}  // namespace
