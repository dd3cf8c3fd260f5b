// Which key starts which handler: ALT-D in its three shift states, F2, F10, and F7 only with a caller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/door_harness.h"

namespace {

using platform::HotKey;
using testing_support::DoorHarness;

TEST(ArmHotKeys, EachKeyStartsItsHandler) {
    struct Case {
        const char* what;
        HotKey key;
        bool remote;
        std::string shown;  // a line only that handler shows; empty when nothing may happen
    };
    const std::vector<Case> cases = {
        {"Alt+D", HotKey::AltD, false, "Sysop has returned from DOS, You may now continue..."},
        {"Alt+Shift+D", HotKey::AltShiftD, false, "Sysop has returned from DOS, You may now continue..."},
        {"Alt+D with Caps Lock", HotKey::AltCapsD, true, "Sysop has returned from DOS, You may now continue..."},
        {"F2", HotKey::F2, false, "Sorry -- You can only use this function with a remote user."},
        {"F10", HotKey::F10, false, "Sysop has requested that you return to DOS . . ."},
        {"F7 with a caller", HotKey::F7, true, "[Now in Chat Mode]"},
        {"F7 in a local call", HotKey::F7, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DoorHarness h;
        h.press(c.key);
        h.run(c.remote ? h.remoteCall("NG") : "LOCAL");
        if (c.shown.empty()) {
            DoorHarness untouched;
            untouched.run("LOCAL");
            EXPECT_EQ(h.screenText(), untouched.screenText());
        } else {
            EXPECT_NE(h.screenText().find(c.shown), std::string::npos) << h.screenText();
        }
    }
}

}  // namespace
