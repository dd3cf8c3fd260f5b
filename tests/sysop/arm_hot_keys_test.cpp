// Which key starts which handler: Alt+D, F2, F10 and their Alt keys in every call, F7 and its Alt
// keys only with a caller.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/door_harness.h"

namespace {

using platform::SpecialKey;
using testing_support::DoorHarness;

const std::string kBackFromShell = "Sysop has returned from DOS, You may now continue...";
const std::string kSorry = "Sorry -- You can only use this function with a remote user.";
// Names DOS because the F10 and Alt+x cases below run as local calls; a remote call names the
// board the caller returns to.
const std::string kReturn = "Sysop has requested that you return to DOS . . .";
const std::string kChat = "[Now in Chat Mode]";

// Each key is queued before the call starts, and its handler is recognised by a line on the
// sysop's screen. Where nothing may happen there is no line to look for, so the result is compared
// with a call in which no key was pressed.
TEST(ArmHotKeys, EachKeyStartsItsHandler) {
    struct Case {
        const char* what;
        SpecialKey key;
        bool remote;
        std::string shown;  // a line only that handler shows; empty when nothing may happen
    };
    // Alt keys are listed with the small and the capital letter, because Shift or Caps Lock
    // changes which one arrives. F3 and Alt+q stand for keys that have no handler in either kind
    // of call.
    const std::vector<Case> cases = {
        {"Alt+d", SpecialKey::Alt('d'), false, kBackFromShell},
        {"Alt+D (with Shift or Caps Lock)", SpecialKey::Alt('D'), true, kBackFromShell},
        {"F2", SpecialKey::Function(2), false, kSorry},
        {"Alt+s", SpecialKey::Alt('s'), false, kSorry},
        {"Alt+S", SpecialKey::Alt('S'), false, kSorry},
        {"F10", SpecialKey::Function(10), false, kReturn},
        {"Alt+x", SpecialKey::Alt('x'), false, kReturn},
        {"Alt+X", SpecialKey::Alt('X'), false, kReturn},
        {"F7 with a caller", SpecialKey::Function(7), true, kChat},
        {"Alt+c with a caller", SpecialKey::Alt('c'), true, kChat},
        {"Alt+C with a caller", SpecialKey::Alt('C'), true, kChat},
        {"F7 in a local call", SpecialKey::Function(7), false, ""},
        {"Alt+c in a local call", SpecialKey::Alt('c'), false, ""},
        {"Alt+C in a local call", SpecialKey::Alt('C'), false, ""},
        {"F3, no hot key", SpecialKey::Function(3), false, ""},
        {"Alt+q, no hot key", SpecialKey::Alt('q'), true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new door for each case, so no text or waiting key carries over from the case before.
        DoorHarness h;
        h.press(c.key);
        // remoteCall also writes the drop file into its own harness's directory, so the tail must
        // come from the harness that runs it.
        h.run(c.remote ? h.remoteCall("NG") : "LOCAL");
        if (c.shown.empty()) {
            DoorHarness untouched;
            // The baseline has to be the same kind of call as the case, since local and remote
            // calls show different text. Comparing the caller's bytes as well catches output that
            // never reached the sysop's screen.
            untouched.run(c.remote ? untouched.remoteCall("NG") : "LOCAL");
            EXPECT_EQ(h.screenText(), untouched.screenText());
            EXPECT_EQ(h.callerBytes(), untouched.callerBytes());
        } else {
            EXPECT_NE(h.screenText().find(c.shown), std::string::npos) << h.screenText();
        }
    }
}

// The keys left unarmed are not trapped: the console gives them as the keys they are.
TEST(ArmHotKeys, ChatKeysAreTrappedOnlyWithACaller) {
    const std::vector<SpecialKey> chatKeys = {SpecialKey::Function(7), SpecialKey::Alt('c'), SpecialKey::Alt('C')};
    const std::vector<SpecialKey> everyCallKeys = {
        SpecialKey::Alt('d'),     SpecialKey::Alt('D'), SpecialKey::Function(2), SpecialKey::Alt('s'),
        SpecialKey::Alt('S'),     SpecialKey::Function(10), SpecialKey::Alt('x'),   SpecialKey::Alt('X')};
    for (bool remote : {false, true}) {
        SCOPED_TRACE(remote ? "remote call" : "local call");
        DoorHarness h;
        h.run(remote ? h.remoteCall("NG") : "LOCAL");
        // Read after the run, when the door has armed its keys. The reference stays good only
        // while h lives, which is to the end of this turn of the loop.
        const auto& trapped = h.console.trapped;
        auto isTrapped = [&](SpecialKey key) { return std::find(trapped.begin(), trapped.end(), key) != trapped.end(); };
        for (SpecialKey key : everyCallKeys) EXPECT_TRUE(isTrapped(key)) << testing::PrintToString(key);
        // One check serves both turns: with a caller the chat keys must be in the list, and in a
        // local call they must be missing from it.
        for (SpecialKey key : chatKeys) EXPECT_EQ(isTrapped(key), remote) << testing::PrintToString(key);
    }
}

}  // namespace
