#include <string>

#include <gtest/gtest.h>

#include "commands/command_table.h"

namespace {

// A command the door runs but --help does not list would be one no sysop finds.
TEST(DoorCommands, EveryCommandHasItsLineInTheHelp) {
    for (const commands::DoorCommand& command : commands::DoorCommands()) {
        std::string use = commands::UsageOf(command.name);
        EXPECT_TRUE(use == "norvika-door " + std::string(command.name) ||
                    use.starts_with("norvika-door " + std::string(command.name) + " "))
            << command.name << ": " << use;
        EXPECT_NE(commands::HelpText().find("\n  " + std::string(command.name)), std::string::npos) << command.name;
    }
}

TEST(DoorCommands, TheUseOfAnythingElseIsTheDoorsOwn) {
    EXPECT_EQ(commands::UsageOf(""), "norvika-door LOCAL | CONFIGURATION-FILE | COMMAND [ARGUMENT]...");
    EXPECT_EQ(commands::UsageOf("--no-such"), commands::UsageOf(""));
    EXPECT_EQ(commands::UsageOf("--watch"), "norvika-door --watch [NODE]");
}

}  // namespace
