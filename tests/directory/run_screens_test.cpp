// Going round the menus again and again: the stack stays where it was and no file stays open.
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "directory_fixtures.h"

namespace {

using testing_support::DoorHarness;
using testing_support::CallResult;

int OpenDescriptors() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

TEST(RunScreens, ThousandsOfRoundsUseTheSameStackAndDescriptors) {
    DoorHarness h;
    directory_testing::WriteDirectory(h.directory, directory_testing::NumberedBoards(2));
    std::set<const void*> stackAtMenu;
    std::set<int> descriptorsAtMenu;
    std::string lastMenuPrompt;
    constexpr int kRounds = 2000;
    h.keys("\r");
    for (int round = 0; round < kRounds; ++round) {
        // Each step runs inside the door's wait at the main menu's prompt, at the top of the stack.
        h.then([&] {
            stackAtMenu.insert(__builtin_frame_address(0));
            descriptorsAtMenu.insert(OpenDescriptors());
            lastMenuPrompt = h.rowTrimmed(16);
        });
        // The listing, the search menu with a search, and the add question, each back to the menu.
        h.keys("v\r\rs\rb\rboard\r\r\rq\ra\rn\r");
    }
    h.then([&] { stackAtMenu.insert(__builtin_frame_address(0)); });
    EXPECT_EQ(h.run("LOCAL"), CallResult::StillWaiting());
    EXPECT_EQ(stackAtMenu.size(), 1u) << "the stack moved between rounds";
    EXPECT_EQ(descriptorsAtMenu.size(), 1u) << "descriptors leaked between rounds";
    EXPECT_EQ(lastMenuPrompt, "     Enter Choice >>>");
}

}  // namespace
