/*
 * Holds the table of commands the door runs and its help together: a command in the table must
 * have its own usage line and its own line in the help text, and any other word must get the
 * door's general usage line.
 */
#include <string>

#include <gtest/gtest.h>

#include "startup/door_commands.h"

namespace {

// A command the door runs but --help does not list would be one no sysop finds.
TEST(DoorCommands, EveryCommandHasItsLineInTheHelp) {
    for (const startup::DoorCommand& command : startup::DoorCommands()) {
        std::string use = startup::UsageOf(command.name);
        // The usage must be the bare command or the command and a blank, so a longer name that
        // starts the same does not pass.
        EXPECT_TRUE(use == "norvika-door " + std::string(command.name) ||
                    use.starts_with("norvika-door " + std::string(command.name) + " "))
            << command.name << ": " << use;
        EXPECT_NE(startup::HelpText().find("\n  " + std::string(command.name)), std::string::npos) << command.name;
    }
}

TEST(DoorCommands, TheUseOfAnythingElseIsTheDoorsOwn) {
    EXPECT_EQ(startup::UsageOf(""), "norvika-door LOCAL | CONFIGURATION-FILE | COMMAND [ARGUMENT]...");
    EXPECT_EQ(startup::UsageOf("--no-such"), startup::UsageOf(""));
    EXPECT_EQ(startup::UsageOf("--watch"), "norvika-door --watch [NODE]");
}

}  // namespace
