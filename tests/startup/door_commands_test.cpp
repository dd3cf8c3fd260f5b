#include <string>

#include <gtest/gtest.h>

#include "directory/directory_entry.h"
#include "startup/door_commands.h"
#include "startup/entry_text.h"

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

// The widths a value is cut to are the record's own, so --help cannot tell another.
TEST(DoorCommands, TheHelpGivesEachFieldsWidth) {
    std::string fields;
    for (const startup::NamedField& named : startup::NamedFields())
        fields += (fields.empty() ? "  " : ", ") + std::string(named.name) + " " +
                  std::to_string(directory::LayoutOf(named.field).width);
    EXPECT_EQ(fields, "  name 30, phone 12, baud 4, sysop 30, type 10, hours 10, notes 70");
    EXPECT_NE(startup::HelpText().find("and their widths:\n" + fields + "\n"), std::string::npos) << startup::HelpText();
}

TEST(DoorCommands, TheUseOfAnythingElseIsTheDoorsOwn) {
    EXPECT_EQ(startup::UsageOf(""), "norvika-door LOCAL | CONFIGURATION-FILE | COMMAND [ARGUMENT]...");
    EXPECT_EQ(startup::UsageOf("--no-such"), startup::UsageOf(""));
    EXPECT_EQ(startup::UsageOf("--watch"), "norvika-door --watch [NODE]");
}

}  // namespace
