// When hot keys act: at the start of output and input routines and every turn of a wait; the key
// being served is held, the others act at the handler's own checkpoints.
#include <string>

#include <gtest/gtest.h>

#include "support/door_harness.h"

namespace {

using platform::SpecialKey;
using testing_support::DoorHarness;
using testing_support::CallResult;

// The key is on the console before the door prints anything, so it must act at the first
// checkpoint, ahead of the title screen.
TEST(KeyCheckpoint, KeyPressedDuringOutputActsBeforeTheNextPiece) {
    DoorHarness h;
    h.console.press(SpecialKey::Function(2));  // pressed while the title screen is on its way
    // Answers the statistics' wait for a key; the title's prompt is still unanswered at the end.
    h.keys("x");
    // With graphics on, the title screen begins by clearing the caller's screen, and that sequence
    // marks its first piece in the bytes sent.
    EXPECT_EQ(h.run(h.remoteCall("GR")), CallResult::StillWaiting());
    const std::string& sent = h.callerBytes();
    std::size_t finished = sent.find("Sysop has finished.");
    ASSERT_NE(finished, std::string::npos);
    EXPECT_LT(finished, sent.find("\x1b[2J"));  // the title screen's first piece came after
    EXPECT_EQ(h.rowTrimmed(14), "                       --> Press [ENTER] to continue <--");
}

// The first shell presses Alt+D again while that key is held. The second shell must then run
// before the waiting "z" is read, so the answer is still empty when it starts and holds "z" at the
// end.
TEST(KeyCheckpoint, SecondPressOfTheHeldKeyActsAsSoonAsItsHandlerReturns) {
    DoorHarness h;
    std::string typedBeforeSecondShell = "(no second shell)";
    h.shell.during = [&] {
        // The count already includes the shell now running, so 1 means the first; pressing again
        // on each run would never stop.
        if (h.shell.runs == 1) h.console.press(SpecialKey::Alt('d'));
        else typedBeforeSecondShell = h.door.input.inputLine;
    };
    h.then([&] {
        h.console.press(SpecialKey::Alt('d'));
        // Queued in the same step as Alt+D, so both are waiting when the door next looks.
        h.console.keys.push_back("z");  // waiting to be read after the key's handler
    });
    EXPECT_EQ(h.run("LOCAL"), CallResult::StillWaiting());
    EXPECT_EQ(h.shell.runs, 2);
    EXPECT_EQ(typedBeforeSecondShell, "");
    EXPECT_EQ(h.door.input.inputLine, "z");
}

// F10 is not the key being served, so it is not held: it ends the call at a checkpoint inside the
// shell's handler, before the line that says the sysop is back.
TEST(KeyCheckpoint, OtherKeysActAtTheHandlersOwnCheckpoints) {
    DoorHarness h;
    h.shell.during = [&] { h.console.press(SpecialKey::Function(10)); };
    h.press(SpecialKey::Alt('d'));
    EXPECT_EQ(h.run("LOCAL"), core::CallEnding::SentBack);
    EXPECT_NE(h.screenText().find("Sysop has requested that you return to DOS . . ."), std::string::npos);
    EXPECT_EQ(h.screenText().find("Sysop has returned from DOS"), std::string::npos);
}

TEST(KeyCheckpoint, KeysPressedWhileTheStatisticsWaitActAfterThem) {
    DoorHarness h;
    // F10 arrives while the statistics wait for a key. It neither ends that wait nor acts during
    // it: the "x" ends it, and F10 follows.
    h.press(SpecialKey::Function(2)).press(SpecialKey::Function(10)).keys("x");
    EXPECT_EQ(h.run(h.remoteCall("NG")), core::CallEnding::SentBack);
    const std::string& sent = h.callerBytes();
    std::size_t finished = sent.find("Sysop has finished.");
    ASSERT_NE(finished, std::string::npos);
    EXPECT_LT(finished, sent.find("has requested that you return"));
}

TEST(KeyCheckpoint, HeadlessConsoleHasNoHotKeys) {
    DoorHarness h;
    h.console.isHeadless = true;
    h.console.press(SpecialKey::Function(10));
    EXPECT_EQ(h.run("LOCAL"), CallResult::StillWaiting());
    EXPECT_EQ(h.screenText().find("requested"), std::string::npos);
}

TEST(KeyCheckpoint, CallersBytesNeverPressAHotKey) {
    DoorHarness h;
    using namespace std::string_literals;
    // The literal is split after \x1b because d and D are hex digits and would be read as part of
    // the escape. The s suffix keeps the NUL near the end, where a plain literal would stop.
    h.callerSends("\x1b" "d\x1b" "D\x1b[21~\x1bOQ\x1b[18~\x1b[12~\0\x44"s);  // Meta-d, Meta-D, F10, F2, F7, PC F10
    EXPECT_EQ(h.run(h.remoteCall("NG")), CallResult::StillWaiting());
    // One sign for each handler: the shell count for Alt+D, and below it the texts of F2, F7 and
    // F10.
    EXPECT_EQ(h.shell.runs, 0);
    EXPECT_EQ(h.callerBytes().find("Please wait while"), std::string::npos);
    EXPECT_EQ(h.callerBytes().find("Chat Mode"), std::string::npos);
    EXPECT_EQ(h.callerBytes().find("requested"), std::string::npos);
}

TEST(KeyCheckpoint, TheHostsTerminationEndsTheCallAtTheNextCheckpointWithoutGoodbye) {
    for (bool remote : {false, true}) {
        DoorHarness h;
        h.then([&] { h.waiter.termination = true; });
        EXPECT_EQ(h.run(remote ? h.remoteCall("NG") : "LOCAL"), core::CallEnding::EndRequested);
        // "Closing" begins the farewell that F10 shows; a call ended by the host skips it.
        EXPECT_EQ(h.screenText().find("Closing"), std::string::npos);
        if (remote) {
            // The line is still closed when the call ends without a farewell; a local call has
            // none to check.
            EXPECT_TRUE(h.lines.record->closed);
        }
    }
}

TEST(KeyCheckpoint, AHangUpEndsALocalCallWhoseTerminalHasGone) {
    DoorHarness h;
    // A separate flag from the termination request above, but in a local call it leads to the same
    // ending.
    h.then([&] { h.waiter.hangUp = true; });
    EXPECT_EQ(h.run("LOCAL"), core::CallEnding::EndRequested);
}

}  // namespace
