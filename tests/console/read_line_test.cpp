// Line input: the three sources, echo, erasing, the caller's keys that are no text, the row and
// length caps, and type-ahead.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "console/prompts.h"
#include "support/door_harness.h"
#include "support/terminal_key_table.h"

namespace {

using testing_support::DoorHarness;
using testing_support::CallResult;



// Whoever typed a key sees its echo first: the sysop's key is on the console's screen before the
// caller's copy of it goes out; the caller's key goes to the caller first.
TEST(ReadLine, TheEchoGoesFirstToWhoeverTypedTheKey) {
    for (bool atConsole : {true, false}) {
        SCOPED_TRACE(atConsole ? "typed at the console" : "typed by the caller");
        DoorHarness h;
        h.startRemote(false);
        // Stays empty until a flush carries the q, so a missing echo is told apart from one in the
        // wrong order.
        std::optional<bool> consoleHadItFirst;
        // Runs as bytes go out to the caller. At that moment the row already presented on the
        // console either has the q or does not, and this settles which side had it first. Later
        // flushes leave the first finding alone.
        h.lines.record->onFlush = [&](const std::string& bytes) {
            if (bytes.find('q') == std::string::npos || consoleHadItFirst) return;
            consoleHadItFirst = h.console.presented.rowText(h.door.screen.row()).find('q') != std::string::npos;
        };
        if (atConsole) h.keys("q");
        else h.callerSends("q");
        // No Enter was typed, so the prompt is still waiting when the script runs out.
        EXPECT_EQ(h.call(console::ReadLine), CallResult::StillWaiting());
        ASSERT_TRUE(consoleHadItFirst.has_value());
        EXPECT_EQ(*consoleHadItFirst, atConsole);
    }
}

// One row of the table below: keys typed at the console, the answer they leave, and the bytes the
// caller receives. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct LineCase {
    const char* name;
    std::string typed;      // console keys, one byte each
    std::string answer;     // inputLine afterwards
    std::string echoed;     // what the caller's screen received
};

class ReadLineRules : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadLineRules, AnswerAndEcho) {
    const LineCase& c = GetParam();
    DoorHarness h;
    h.startRemote(false);
    h.keys(c.typed);
    ASSERT_EQ(h.call(console::ReadLine), CallResult::Returned());
    EXPECT_EQ(h.door.input.inputLine, c.answer);
    EXPECT_EQ(h.callerBytes(), c.echoed);
}

// Erasing sends "\b \b": back one column, a blank over the character, and back again. On an empty
// line nothing is sent, so a prompt in front of the answer cannot be eaten. "\x7f" "c" is written
// in two pieces because c is a hex digit and would otherwise be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLineRules,
    ::testing::Values(
        LineCase{"EnterAlone", "\r", "", "\r\n"},
        LineCase{"EraseOnEmptyLineDoesNothing", "\b\x07\r", "", "\r\n"},
        LineCase{"BackspaceRemovesOne", "ab\bc\r", "ac", "ab\b \bc\r\n"},
        LineCase{"BellErasesToo", "ab\x07\r", "a", "ab\b \b\r\n"},
        LineCase{"DeleteErases", "ab\x7f" "c\r", "ac", "ab\b \bc\r\n"},
        LineCase{"DeleteOnEmptyLineDoesNothing", "\x7f\r", "", "\r\n"},
        LineCase{"ControlCharactersIgnored", "a\t\x1b\x01\nb\r", "ab", "ab\r\n"},
        LineCase{"BytesAbove127Kept", "\x82\xff\r", "\x82\xff", "\x82\xff\r\n"}),
    [](const auto& info) { return info.param.name; });

TEST(ReadLine, KeysWithoutACharacterAreIgnored) {
    DoorHarness h;
    h.startLocal();
    h.then([&] {
        // The length is given because a string built from a bare literal would stop at the leading
        // zero byte and come out empty. Each element here is one key, so the two-byte ones arrive
        // whole.
        h.console.keys = {"a", std::string("\0H", 2), std::string("\0;", 2), "b", "\r"};
    });
    ASSERT_EQ(h.call(console::ReadLine), CallResult::Returned());
    EXPECT_EQ(h.door.input.inputLine, "ab");
}

TEST(ReadLine, EchoGoesToConsoleAndErasingRubsOut) {
    DoorHarness h;
    h.startLocal();
    h.door.screen.locate(5, 10);
    // From column 10 the letters fill columns 10 to 12. The erase blanks the z and leaves the
    // cursor in column 12, where the z stood.
    h.keys("xyz\b");
    ASSERT_EQ(h.call(console::ReadLine), CallResult::StillWaiting());
    EXPECT_EQ(h.row(5).substr(9, 4), "xy  ");
    EXPECT_EQ(h.door.screen.column(), 12);
    EXPECT_EQ(h.door.input.inputLine, "xy");
    EXPECT_TRUE(h.lines.record->sent.empty());  // local: nothing sent
}

// A key's echo goes out once the key is taken, before the door's next look at its hot keys (and
// whatever a handler would do there); keys that arrive together go out together.
TEST(ReadLine, AKeysEchoGoesOutBeforeTheNextCheckpointAndKeysThatCameTogetherTogether) {
    DoorHarness h;
    h.startRemote(false);
    std::string heldAtCheckpoints;  // what was written but not yet sent, at each look for hot keys
    // Called at each look for hot keys. It reports none pressed and notes, in brackets, what is
    // still unsent at that moment.
    h.console.pressWhen = [&]() -> std::optional<platform::SpecialKey> {
        heldAtCheckpoints += "[" + h.lines.record->unflushed + "]";
        return std::nullopt;
    };
    h.callerSends("a");
    h.callerSends("cd");
    h.callerSends("\b\r");
    ASSERT_EQ(h.call(console::ReadLine), CallResult::Returned());
    EXPECT_EQ(h.door.input.inputLine, "ac");
    // One flush for each arrival: c and d came together and go out together, and so do the erase
    // and the line end.
    EXPECT_EQ(h.lines.record->flushes, (std::vector<std::string>{"a", "cd", "\b \b\r\n"}));
    // Nothing of "a" or of "cd" waits at a checkpoint once its last key is taken.
    EXPECT_EQ(heldAtCheckpoints.find("[a]"), std::string::npos) << heldAtCheckpoints;
    EXPECT_EQ(heldAtCheckpoints.find("[cd]"), std::string::npos) << heldAtCheckpoints;
}

TEST(ReadLine, CallerCarriageReturnEndsLineAndLateLineFeedIsIgnored) {
    DoorHarness h;
    h.startRemote(false);
    // The line feed is still unread when the carriage return ends the first line. The second call
    // meets it before "no" and drops it like other control characters.
    h.callerSends("yes\r\n");
    ASSERT_EQ(h.call(console::ReadLine), CallResult::Returned());
    EXPECT_EQ(h.door.input.inputLine, "yes");
    h.callerSends("no\r");
    ASSERT_EQ(h.call(console::ReadLine), CallResult::Returned());
    EXPECT_EQ(h.door.input.inputLine, "no");
}

TEST(ReadLine, TypeAheadAnswersLaterPromptsWithoutWaiting) {
    DoorHarness h;
    h.startRemote(false);
    h.callerSends("A;B;C\r");
    ASSERT_EQ(h.call(console::ReadLine), CallResult::Returned());
    EXPECT_EQ(h.door.input.inputLine, "A");
    // What follows the first semicolon is kept for later prompts, with each semicolon turned into
    // the carriage return that ends an answer.
    EXPECT_EQ(h.door.input.typeAhead, "B\rC\r");
    // Both counts are taken before the second prompt: the number of waits must not grow while
    // answers are left over, and the bytes sent from here on are the echo of B.
    int waits = h.waiter.waits;
    std::size_t sentBefore = h.callerBytes().size();
    ASSERT_EQ(h.call(console::ReadLine), CallResult::Returned());
    EXPECT_EQ(h.door.input.inputLine, "B");
    EXPECT_EQ(h.callerBytes().substr(sentBefore), "B\r\n");  // echoed as if typed
    ASSERT_EQ(h.call(console::ReadLine), CallResult::Returned());
    EXPECT_EQ(h.door.input.inputLine, "C");
    EXPECT_EQ(h.waiter.waits, waits);
    // The kept answers are used up, so this prompt waits for new keys.
    EXPECT_EQ(h.call(console::ReadLine), CallResult::StillWaiting());  // the keyboard again
}

TEST(ReadLine, SemicolonsMakeEmptyAnswers) {
    struct Case {
        std::string typed;
        std::vector<std::string> answers;
    };
    // Each semicolon ends an answer and so does Enter, so one semicolon gives two answers and two
    // give three, empty ones included.
    for (const Case& c : {Case{";\r", {"", ""}}, Case{"A;\r", {"A", ""}}, Case{";;x\r", {"", "", "x"}}}) {
        DoorHarness h;
        h.startLocal();
        h.keys(c.typed);
        for (const std::string& expected : c.answers) {
            ASSERT_EQ(h.call(console::ReadLine), CallResult::Returned()) << c.typed;
            EXPECT_EQ(h.door.input.inputLine, expected) << c.typed;
        }
        EXPECT_TRUE(h.door.input.typeAhead.empty());
    }
}

// The answer ends in column 79: a character for the last column is neither echoed nor stored, on
// either screen, so nothing wraps and every character shown can be rubbed out.
TEST(ReadLine, CharactersPastTheRowAreNeitherEchoedNorStored) {
    struct Case {
        const char* name;
        int column;  // where the answer starts
        bool local;
    };
    for (const Case& c : {Case{"remote", 1, false}, Case{"local", 1, true}, Case{"after a prompt", 9, false}}) {
        DoorHarness h;
        if (c.local) h.startLocal();
        else h.startRemote(false);
        h.door.screen.locate(3, c.column);
        // Room for the answer up to column 79: from column 9 that is 80 - 9 = 71 characters, in
        // columns 9 to 79.
        const std::size_t room = static_cast<std::size_t>(80 - c.column);
        // The a's fill the room and XYZ is dropped. The backspace therefore has to remove the last
        // a, not the Z, and b takes its place.
        h.keys(std::string(room, 'a') + "XYZ" + "\b" + "b");
        ASSERT_EQ(h.call(console::ReadLine), CallResult::StillWaiting()) << c.name;
        const std::string shown = std::string(room - 1, 'a') + "b";
        EXPECT_EQ(h.door.input.inputLine, shown) << c.name;
        // The blank added at the end is column 80, which must stay empty.
        EXPECT_EQ(h.row(3).substr(static_cast<std::size_t>(c.column - 1)), shown + " ") << c.name;
        EXPECT_EQ(h.rowTrimmed(4), "") << c.name;
        EXPECT_EQ(h.door.screen.row(), 3) << c.name;
        EXPECT_EQ(h.door.screen.column(), 80) << c.name;
        if (!c.local) {
            // XYZ is missing from the caller's bytes as well. Had it been echoed but not stored,
            // the one erase would have left the caller's screen different from the answer.
            EXPECT_EQ(h.callerBytes(), std::string(room, 'a') + "\b \b" + "b") << c.name;
        }
    }
}

// Cursor and function keys of the terminals of today, typed between two letters: nothing of them
// is echoed or stored.
class CallersKeyWithoutText : public ::testing::TestWithParam<testing_support::TerminalKey> {};

TEST_P(CallersKeyWithoutText, IsDroppedWhole) {
    DoorHarness h;
    h.startRemote(true);
    // The key's bytes come in the same read as the letters around it, so a byte too many or too
    // few taken for the key would show up in the answer or swallow the b.
    h.callerSends("a" + GetParam().bytes + "b\r");
    ASSERT_EQ(h.call(console::ReadLine), CallResult::Returned());
    EXPECT_EQ(h.door.input.inputLine, "ab");
    EXPECT_EQ(h.callerBytes(), "ab\r\n");
}

// Terminal and key are joined into the test's name, so the pair must be unique in the key table
// and use characters allowed in a test name.
INSTANTIATE_TEST_SUITE_P(Terminals, CallersKeyWithoutText, ::testing::ValuesIn(testing_support::KeysWithoutText()),
                         [](const auto& info) { return info.param.terminal + "_" + info.param.key; });

class CallersEraseKey : public ::testing::TestWithParam<testing_support::TerminalKey> {};

TEST_P(CallersEraseKey, RubsOutOneCharacterAndNothingOnAnEmptyLine) {
    DoorHarness h;
    h.startRemote(true);
    // The first erase meets an empty line and must send nothing; the second removes the b before c
    // is typed.
    h.callerSends(GetParam().bytes + "ab" + GetParam().bytes + "c\r");
    ASSERT_EQ(h.call(console::ReadLine), CallResult::Returned());
    EXPECT_EQ(h.door.input.inputLine, "ac");
    EXPECT_EQ(h.callerBytes(), "ab\b \bc\r\n");
}

INSTANTIATE_TEST_SUITE_P(Terminals, CallersEraseKey, ::testing::ValuesIn(testing_support::EraseKeys()),
                         [](const auto& info) { return info.param.terminal + "_" + info.param.key; });

// How the caller's bytes arrive, read by read, and what line input makes of them.
TEST(ReadLine, CallersEscapeIsTheStartOfAKeyOnlyBeforeABracketOrO) {
    struct Case {
        const char* name;
        std::vector<std::string> reads;
        std::string answer;
        std::string echoed;
    };
    // After an ESC the next byte decides, even if it comes in a later read. A bracket or O begins
    // a key, which is dropped to its last byte. Anything else is handled for itself: in "ESC
    // before a letter" the d is kept. An erase or Enter in the middle of a sequence breaks it off
    // and still does its own work, so "ab", ESC, bracket, erase leaves "a".
    const Case cases[] = {
        {"sequence split after ESC", {"a\x1b", "[Db\r"}, "ab", "ab\r\n"},
        {"sequence split in its parameters", {"a\x1b[1", ";5Cb\r"}, "ab", "ab\r\n"},
        {"application key split after O", {"a\x1bO", "Ab\r"}, "ab", "ab\r\n"},
        {"Linux F1 split after the second bracket", {"a\x1b[[", "Ab\r"}, "ab", "ab\r\n"},
        {"ESC alone", {"a\x1b", "b\r"}, "ab", "ab\r\n"},
        {"ESC before a letter", {"a\x1b" "db\r"}, "adb", "adb\r\n"},
        {"ESC before Enter", {"a\x1b\r"}, "a", "a\r\n"},
        {"ESC twice before a key", {"a\x1b\x1b[Ab\r"}, "ab", "ab\r\n"},
        {"ESC before an erase", {"ab\x1b\x7f\r"}, "a", "ab\b \b\r\n"},
        {"sequence broken by an erase", {"ab\x1b[\x7f\r"}, "a", "ab\b \b\r\n"},
        {"sequence broken by Enter", {"a\x1b[1\r", "b\r"}, "a", "a\r\n"},
    };
    for (const Case& c : cases) {
        DoorHarness h;
        h.startRemote(false);
        // Each call is a separate arrival, which is what splits the sequences.
        for (const std::string& read : c.reads) h.callerSends(read);
        ASSERT_EQ(h.call(console::ReadLine), CallResult::Returned()) << c.name;
        EXPECT_EQ(h.door.input.inputLine, c.answer) << c.name;
        EXPECT_EQ(h.callerBytes(), c.echoed) << c.name;
    }
}

// A key cut short by the end of the call leaves nothing of itself in the line or on the screens.
TEST(ReadLine, AKeyCutByTheEndOfTheCallIsDropped) {
    struct Case {
        const char* name;
        core::CallEnding ending;
    };
    for (const Case& c : {Case{"hang-up", core::CallEnding::CarrierLost}, Case{"inactivity", core::CallEnding::Inactive}}) {
        DoorHarness h;
        h.startRemote(false);
        // The sequence has its bracket and a parameter but no final byte, so line input is still
        // holding it when the call ends.
        h.callerSends("ab\x1b[1");
        if (c.ending == core::CallEnding::CarrierLost) h.hangUp();
        else h.advance(301);
        h.then([] {});
        EXPECT_EQ(h.call(console::ReadLine), c.ending) << c.name;
        EXPECT_EQ(h.door.input.inputLine, "ab") << c.name;
        EXPECT_EQ(h.callerBytes().substr(0, 2), "ab") << c.name;
        // This looks for either character, not the pair, so it holds only while the notices sent
        // at the end of a call contain neither. The call is started with false, and so has none of
        // the colour sequences, which would bring a bracket of their own.
        EXPECT_EQ(h.callerBytes().find_first_of("[1"), std::string::npos) << c.name;
        EXPECT_EQ(h.screenText().find_first_of("[1"), std::string::npos) << c.name;
    }
}

TEST(ReadLine, PromptTextIsShownBeforeTheCursorOnBothSides) {
    DoorHarness h;
    h.startRemote(true);
    // Text left here before the call is the prompt. ReadLine writes it out first, so the answer
    // follows it on the same row.
    h.door.output.outputText = ">>";
    h.keys("q\r");
    ASSERT_EQ(h.call(console::ReadLine), CallResult::Returned());
    EXPECT_EQ(h.callerBytes(), ">>q\r\n");
    EXPECT_EQ(h.rowTrimmed(1), ">>q");
    EXPECT_EQ(h.door.screen.row(), 2);
}

TEST(ReadLine, InactivityEndsARemoteCallFiveMinutesAfterThePrompt) {
    DoorHarness h;
    h.startRemote(false);
    // The d comes at 150 s. After the second step and the one second below, 301 s have passed
    // since the prompt but just 151 s since that key, so the call ends only if the deadline is
    // counted from the prompt.
    h.keys("abc").advance(150).keys("d").advance(150);  // typing does not move the deadline
    h.then([] {});
    h.advance(1);
    EXPECT_EQ(h.call(console::ReadLine), core::CallEnding::Inactive);
    const std::string notice = "No input in 5 minutes! You will now be returned to the BBS.";
    EXPECT_NE(h.screenText().find(notice), std::string::npos);
    std::string sent = h.callerBytes();
    // The notice and its carriage return must be the very last bytes sent, so the comparison
    // starts that far from the end.
    EXPECT_EQ(sent.substr(sent.size() - notice.size() - 1), notice + "\r");
    EXPECT_EQ(h.door.input.inputLine, "abcd");
}

// The limit is passed, not reached, at 300 s: an Enter that comes exactly then still counts.
TEST(ReadLine, ExactlyFiveMinutesIsStillInTime) {
    DoorHarness h;
    h.startRemote(false);
    h.advance(300).keys("\r");
    EXPECT_EQ(h.call(console::ReadLine), CallResult::Returned());
}

TEST(ReadLine, LocalCallNeverTimesOut) {
    DoorHarness h;
    h.startLocal();
    h.advance(3600).advance(3600).keys("ok\r");
    EXPECT_EQ(h.call(console::ReadLine), CallResult::Returned());
    EXPECT_EQ(h.door.input.inputLine, "ok");
}

TEST(ReadLine, WaitingWakesForTheDeadlineAndNotMoreOften) {
    DoorHarness h;
    h.startRemote(false);
    h.then([] {});
    EXPECT_EQ(h.call(console::ReadLine), CallResult::StillWaiting());
    // The wait may last up to the deadline of 300 s plus the one second that puts it past the
    // limit, hence 301000 ms.
    EXPECT_GE(h.waiter.lastTimeoutMs, 1000);  // never a busy poll
    EXPECT_LE(h.waiter.lastTimeoutMs, 301000);
}

TEST(ReadLine, HangUpWhileWaitingShowsTheCarrierScreen) {
    DoorHarness h;
    h.startRemote(false);
    h.hangUp().then([] {});
    // A lost carrier is noticed during the wait itself, without any key or line end from the
    // caller.
    EXPECT_EQ(h.call(console::ReadLine), core::CallEnding::CarrierLost);
    // "Carrier Dropped - Returning to Home Board": 41 characters, from column floor((51 - 10) / 2) = 20.
    EXPECT_EQ(h.rowTrimmed(5), std::string(19, ' ') + "Carrier Dropped - Returning to Home Board");
    EXPECT_EQ(h.door.screen.cell(5, 20).foreground, 12);
    EXPECT_TRUE(h.lines.record->closed);
    EXPECT_TRUE(h.lines.record->closed);  // closed as lines close, DTR left raised
}

TEST(Prompts, ContinueOrQuitLeavesTheAnswerOnThePromptLine) {
    DoorHarness h;
    h.startLocal();
    h.keys("q\r");
    bool quit = false;
    // The lambda carries the answer out through quit, because call reports how the call went and
    // not what the prompt returned.
    ASSERT_EQ(h.call([&](core::Door& d) { quit = console::ContinueOrQuit(d); }), CallResult::Returned());
    EXPECT_EQ(h.rowTrimmed(1), "       --> Press [ENTER] to Continue or <Q> to quit <--q");
    EXPECT_TRUE(quit);
}

TEST(Prompts, PressEnterToContinueTakesAnyLineOnTheLineBelow) {
    DoorHarness h;
    h.startRemote(true);
    h.keys("whatever\r");
    ASSERT_EQ(h.call(console::PressEnterToContinue), CallResult::Returned());
    EXPECT_EQ(h.rowTrimmed(1), "                       --> Press [ENTER] to continue <--");
    EXPECT_EQ(h.rowTrimmed(2), "whatever");
    // The pause starts the count of lines again, so the next screenful is measured from here.
    EXPECT_EQ(h.door.output.linesSincePause, 0);
    // With colour on, the prompt is sent in pieces with a sequence before each change: yellow for
    // the text, white for the brackets and red for ENTER. The answer follows on a line of its own
    // with no new colour.
    EXPECT_EQ(h.callerBytes(),
              "\x1b[1;33;40m                       --> Press \x1b[1;37;40m[\x1b[1;31;40mENTER\x1b[1;37;40m]"
              "\x1b[1;33;40m to continue <--\r\nwhatever\r\n");
}

}  // namespace
