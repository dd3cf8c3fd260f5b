// The call's first screen: the title, the clock figure and the prompt.
#include <gtest/gtest.h>

#include "platform/system/cp437.h"
#include "support/door_harness.h"

namespace {

using testing_support::DoorHarness;
using testing_support::CallResult;

TEST(TitleScreen, LocalCallShowsBannerClockFigureAndPrompt) {
    DoorHarness h;
    EXPECT_EQ(h.run("LOCAL"), CallResult::StillWaiting());  // waiting at the prompt

    const auto& screen = h.door.screen;
    EXPECT_EQ(h.rowTrimmed(1), "");
    EXPECT_EQ(h.row(2), std::string(12, ' ') + std::string(55, '\xC4') + std::string(13, ' '));
    for (int r = 3; r <= 7; ++r) {
        std::string banner = h.rowTrimmed(r);
        EXPECT_EQ(banner.substr(0, 15), std::string(15, ' '));
        EXPECT_LE(banner.size(), 65u);
        EXPECT_EQ(screen.cell(r, 16).foreground, 14);
    }
    EXPECT_EQ(h.rowTrimmed(3).substr(15, 4), platform::Cp437FromUtf8("┌┐ ┬"));
    EXPECT_EQ(h.row(8), h.row(2));
    EXPECT_EQ(h.rowTrimmed(11), std::string(24, ' ') + std::string(4, '\xC4') + " Version 3.2 " + std::string(14, '\xC4'));
    EXPECT_EQ(screen.cell(11, 25).foreground, 12);
    EXPECT_EQ(screen.cell(11, 31).foreground, 15);
    EXPECT_EQ(h.rowTrimmed(14), "                       --> Press [ENTER] to continue <--");

    EXPECT_EQ(h.row(24).substr(75, 4), " 998");
    for (int c = 76; c <= 79; ++c) {
        EXPECT_EQ(screen.cell(24, c).foreground, 0);
        EXPECT_EQ(screen.cell(24, c).background, 15);
    }
    EXPECT_EQ(screen.row(), 15);  // the answer goes on the line below the prompt
    EXPECT_EQ(h.lines.record->portText, "");  // no line opened
}

}  // namespace
