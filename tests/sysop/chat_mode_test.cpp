// F7: the sysop and the caller type to each other; the chat's minutes are given back.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/call_clock.h"
#include "sysop/sysop_scenarios.h"
#include "support/door_harness.h"

namespace {

using platform::SpecialKey;
using sysop_scenarios::RowOf;
using testing_support::DoorHarness;
using testing_support::CallResult;

const std::string kGreeting = "Hello, TEST CALLER";

// The bytes the caller got after the greeting and its empty line: the chat itself and after.
std::string SentSinceGreeting(const DoorHarness& h) {
    // Cuts after the first greeting and the four bytes of its two line ends, so with two chats the
    // result holds the rest of both. Without a greeting it returns a marker text, which makes a
    // failed comparison easy to read.
    const std::string& sent = h.callerBytes();
    std::size_t at = sent.find(kGreeting + "\r\n\r\n");
    return at == std::string::npos ? "(no greeting)" : sent.substr(at + kGreeting.size() + 4);
}

// Nothing ends the chat here, so the run stops while the chat loop waits for input and the screen
// can be examined as the two sides see it.
TEST(ChatMode, AnnouncesTheChatOnBothScreens) {
    DoorHarness h;
    h.press(SpecialKey::Function(7));
    EXPECT_EQ(h.run(h.remoteCall("NG")), CallResult::StillWaiting());  // in the chat loop
    int row = RowOf(h, "[Now in Chat Mode]");
    ASSERT_NE(row, 0) << h.screenText();
    EXPECT_EQ(h.rowTrimmed(row + 1), "Sysop, press ESC to exit.");
    EXPECT_EQ(h.rowTrimmed(row + 2), kGreeting);
    EXPECT_EQ(h.rowTrimmed(row + 3), "");
    EXPECT_EQ(h.door.screen.cell(row, 1).foreground, 10);
    // "Sysop, press " takes 13 columns, so ESC starts at column 14.
    EXPECT_EQ(h.door.screen.cell(row + 1, 14).foreground, 14);  // ESC
    EXPECT_EQ(h.door.screen.cell(row + 2, 1).foreground, 11);
    // The greeting's colour stays current, ready for what is typed next.
    EXPECT_EQ(h.door.screen.foreground(), 11);
    // The caller gets the greeting directly under the chat mark: the line about ESC is for the
    // sysop's screen only.
    EXPECT_NE(h.callerBytes().find("\r\n\r\n[Now in Chat Mode]\r\n" + kGreeting + "\r\n\r\n"), std::string::npos);
    EXPECT_EQ(h.callerBytes().find("Sysop, press"), std::string::npos);
}

TEST(ChatMode, EscFromEitherSideEndsTheChat) {
    for (bool fromCaller : {true, false}) {
        SCOPED_TRACE(fromCaller ? "caller" : "sysop");
        DoorHarness h;
        h.press(SpecialKey::Function(7));
        if (fromCaller) h.callerSends("\x1b");
        else h.key("\x1b");
        EXPECT_EQ(h.run(h.remoteCall("NG")), CallResult::StillWaiting());  // back at the prompt
        // The whole remainder is compared, so an echo of the ESC itself would fail the test,
        // whichever side it came from.
        EXPECT_EQ(SentSinceGreeting(h), "\r\n[Chat Mode Ended]\r\n\r\n\r\n");
    }
}

// Both sides type into one shared line. After "ab", the caller's backspace removes the b, the
// sysop's first removes the a, and the sysop's second finds the cursor at the margin.
TEST(ChatMode, TextPassesBothWaysEnterGivesCrLfAndBackspaceErases) {
    DoorHarness h;
    // The two-byte key starts with NUL, so its length is given; as a plain literal it would be an
    // empty string.
    h.press(SpecialKey::Function(7)).callerSends("hi\r").keys("ok\r").callerSends("ab\b").keys("\b\b").key(std::string("\0H", 2))
        .callerSends("\x1b");
    EXPECT_EQ(h.run(h.remoteCall("NG")), CallResult::StillWaiting());

    // The length counts "hi" and "ok" with their line ends (4 + 4), "ab" (2), three erases of
    // backspace, blank, backspace (9) and the two-byte key (2), 21 in all. The third erase is sent
    // to the caller although nothing is left to rub out.
    EXPECT_EQ(SentSinceGreeting(h), std::string("hi\r\nok\r\nab\b \b\b \b\b \b\0H", 21) + "\r\n[Chat Mode Ended]\r\n\r\n\r\n");
    int row = RowOf(h, kGreeting);
    ASSERT_NE(row, 0) << h.screenText();
    EXPECT_EQ(h.rowTrimmed(row + 2), "hi");
    EXPECT_EQ(h.rowTrimmed(row + 3), "ok");
    // The key's two bytes stand in columns 1 and 2, so the erase at the margin did not climb to
    // the row above.
    EXPECT_EQ(h.row(row + 4).substr(0, 2), std::string("\0H", 2));  // both erases and one at the margin
    EXPECT_EQ(h.rowTrimmed(row + 5), "[Chat Mode Ended]");
}

// Checks two clocks: the end of the call moves by the length of the chat, and the wait for the
// caller's next key starts afresh when the chat ends.
TEST(ChatMode, ChatTimeIsGivenBackAndTheCallerHas240SecondsAfterIt) {
    DoorHarness h;
    float endsAt = 0;
    bool waitedOnAt240 = false;
    std::string figureAfterChat;
    // The end time is noted in the same step that presses F7, before the chat can move it.
    h.then([&] { endsAt = h.door.state.callEndsAt; h.console.press(SpecialKey::Function(7)); })
        .advance(420)  // seven minutes of chat
        .callerSends("\x1b")
        .then([&] { figureAfterChat = h.row(24).substr(75, 4); })
        .advance(240)
        .then([&] { waitedOnAt240 = true; })
        .advance(1);
    EXPECT_EQ(h.run(h.remoteCall("NG", "11")), core::CallEnding::Inactive);  // ten minutes left at the start

    // Seven minutes of chat are 420 seconds, and the call's end moves later by just that.
    EXPECT_EQ(h.door.state.callEndsAt, endsAt + 420);
    // Index 75 is column 76, where the minutes start: a blank for the sign, then 10, the same
    // figure as before the chat.
    EXPECT_EQ(figureAfterChat, " 10 ");
    // This step ran with 240 seconds gone, so the door was still waiting then; one second more
    // ended the call as inactive.
    EXPECT_TRUE(waitedOnAt240);
    EXPECT_NE(h.screenText().find("No input in 5 minutes! You will now be returned to the BBS."), std::string::npos);
    EXPECT_EQ(h.screenText().find("MINUTES REMAINING"), std::string::npos);
}

// The "ab" typed before the chat is no longer part of the answer, which starts again with "x". Its
// b was still waiting as output text, so it is printed once after the chat without becoming input.
TEST(ChatMode, HalfTypedAnswerIsDroppedAndItsLastCharacterShownAfterTheChat) {
    DoorHarness h;
    std::string lineAfterChat;
    h.callerSends("ab").press(SpecialKey::Function(7)).callerSends("\x1b").callerSends("x").then([&] {
        lineAfterChat = h.door.input.inputLine;
    });
    EXPECT_EQ(h.run(h.remoteCall("NG")), CallResult::StillWaiting());
    EXPECT_EQ(lineAfterChat, "x");
    // In order: the end mark, an empty line, the leftover b on a line of its own, then the echo of
    // the new x.
    EXPECT_TRUE(h.callerBytes().ends_with("\r\n[Chat Mode Ended]\r\n\r\nb\r\nx"));
}

// The chat's own keys, pressed while it runs, wait for it to end: the second chat follows the
// first instead of starting inside it.
TEST(ChatMode, ItsKeysPressedDuringTheChatStartNoChatInsideIt) {
    struct Case {
        const char* what;
        SpecialKey first;
        SpecialKey during;
    };
    const std::vector<Case> cases = {
        {"Alt+c during an F7 chat", SpecialKey::Function(7), SpecialKey::Alt('c')},
        {"Alt+C during an F7 chat", SpecialKey::Function(7), SpecialKey::Alt('C')},
        {"F7 during an Alt+c chat", SpecialKey::Alt('c'), SpecialKey::Function(7)},
        {"F7 during an F7 chat", SpecialKey::Function(7), SpecialKey::Function(7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DoorHarness h;
        // One ESC for each chat: the first ends the chat that is running, the second the one
        // started by the key that had to wait.
        h.press(c.first).press(c.during).callerSends("\x1b").callerSends("\x1b");
        EXPECT_EQ(h.run(h.remoteCall("NG")), CallResult::StillWaiting());  // back at the prompt
        std::vector<std::string> marks;
        const std::string& sent = h.callerBytes();
        // Looks at each opening bracket in turn and keeps the two chat marks in the order they
        // were sent; the step of one moves past the bracket just examined.
        for (std::size_t at = 0; (at = sent.find("[", at)) != std::string::npos; ++at) {
            for (const char* mark : {"[Now in Chat Mode]", "[Chat Mode Ended]"})
                if (sent.compare(at, std::string(mark).size(), mark) == 0) marks.push_back(mark);
        }
        // A chat started inside the other would give two start marks in a row and then two end
        // marks; the alternation shows that the first had ended.
        EXPECT_EQ(marks, (std::vector<std::string>{"[Now in Chat Mode]", "[Chat Mode Ended]", "[Now in Chat Mode]",
                                                   "[Chat Mode Ended]"}));
    }
}

TEST(ChatMode, FunctionKeysThatAreNoHotKeysPassAsPcKeys) {
    DoorHarness h;
    h.press(SpecialKey::Function(7))
        .press(SpecialKey::Function(1))
        .press(SpecialKey::Function(3))
        .press(SpecialKey::Alt('q'))  // no key at all
        .press(SpecialKey::Function(11))
        .press(SpecialKey::Function(12))
        .callerSends("\x1b");
    EXPECT_EQ(h.run(h.remoteCall("NG")), CallResult::StillWaiting());
    // Four keys at two bytes each make 8: F1, F3, F11 and F12 each arrive as a NUL and a code.
    // Alt+q, pressed between F3 and F11, adds nothing. The length is needed because of the NULs.
    EXPECT_EQ(SentSinceGreeting(h), std::string("\0;\0=\0\x85\0\x86", 8) + "\r\n[Chat Mode Ended]\r\n\r\n\r\n");
}

TEST(ChatMode, F10DuringTheChatEndsTheCall) {
    DoorHarness h;
    h.press(SpecialKey::Function(7)).press(SpecialKey::Function(10));
    // The handler ends the call from within the chat, so the chat's own closing lines are never
    // reached and its end mark must be missing below.
    EXPECT_EQ(h.run(h.remoteCall("NG")), core::CallEnding::SentBack);
    EXPECT_NE(RowOf(h, std::string(13, ' ') + "Sysop has requested that you return to Home Board . . ."), 0);
    EXPECT_NE(RowOf(h, "Now Returning to BBS"), 0);
    EXPECT_EQ(h.callerBytes().find("[Chat Mode Ended]"), std::string::npos);
}

}  // namespace
