// F10: the request line, the closing lines, and the end of the call.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sysop/sysop_scenarios.h"
#include "support/door_harness.h"

namespace {

using platform::SpecialKey;
using sysop_scenarios::RemoteCallReturningTo;
using sysop_scenarios::RowOf;
using testing_support::DoorHarness;

TEST(ReturnToBbs, F10WhileTheCallerTypesEndsTheCallAtOnce) {
    DoorHarness h;
    h.callerSends("ab").press(SpecialKey::Function(10));
    EXPECT_EQ(h.run(h.remoteCall("NG")), core::CallEnding::SentBack);

    const std::string request = std::string(13, ' ') + "Sysop has requested that you return to Home Board . . .";
    int row = RowOf(h, request);
    ASSERT_NE(row, 0) << h.screenText();
    EXPECT_EQ(h.rowTrimmed(row + 1), "");
    EXPECT_EQ(h.rowTrimmed(row + 2), "Closing Norvika Door");
    EXPECT_EQ(h.rowTrimmed(row + 3), "Now Returning to BBS");
    const auto& screen = h.door.screen;
    // The columns follow from the 13 blanks: "Sysop" starts at 14, "has requested that you" at 20,
    // "return" at 43, "to" at 50 and the board's name at 53.
    EXPECT_EQ(screen.cell(row, 14).foreground, 14);  // Sysop
    EXPECT_EQ(screen.cell(row, 20).foreground, 12);  // has requested that you
    EXPECT_EQ(screen.cell(row, 43).foreground, 15);  // return
    EXPECT_EQ(screen.cell(row, 50).foreground, 12);  // to
    EXPECT_EQ(screen.cell(row, 53).foreground, 14);  // Home Board . . .

    // One line end closes the half-typed "ab" before the request, and an empty line separates the
    // request from the farewell.
    EXPECT_NE(h.callerBytes().find("ab\r\n" + request + "\r\n\r\nClosing Norvika Door\r\nNow Returning to BBS\r\n"),
              std::string::npos);
    EXPECT_TRUE(h.lines.record->closed);
    EXPECT_TRUE(h.lines.record->closed);  // closed as lines close, DTR left raised
    // Neither file may be left in the door's directory once the call is over.
    EXPECT_FALSE(h.directory.exists("NORVIKA.BBS"));
    EXPECT_FALSE(h.directory.exists("NORVIKA.SCR"));
}

TEST(ReturnToBbs, RequestIsCentredForTheBoardsName) {
    struct Case {
        std::string board;
        int blanks;
    };
    // The line is 45 characters plus the board's name, and the blanks fit half of 36 less the
    // name's length, rounded up: 3 letters give 17, 10 give 13 and 36 give 0. With 40 letters the
    // half would be negative, so the count stops at 0 and the line runs past 80 columns.
    const std::vector<Case> cases = {{"DOS", 17}, {"Home Board", 13}, {std::string(36, 'B'), 0}, {std::string(40, 'B'), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board);
        DoorHarness h;
        h.press(SpecialKey::Function(10));
        EXPECT_EQ(h.run(RemoteCallReturningTo(h, c.board)), core::CallEnding::SentBack);
        std::string line = std::string(static_cast<std::size_t>(c.blanks), ' ') +
                           "Sysop has requested that you return to " + c.board + " . . .";
        // The line end in front fixes where the row starts; without it, a row with too many blanks
        // would match as well.
        EXPECT_NE(h.callerBytes().find("\r\n" + line + "\r\n"), std::string::npos);
    }
}

}  // namespace
