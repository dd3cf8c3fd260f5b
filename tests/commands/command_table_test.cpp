#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "directory/directory_entry.h"
#include "commands/command_table.h"
#include "commands/entry_text.h"

namespace {

// Every row of the table is a command of its own that --help lists, and bash completion can read
// its options: the use starts with the name, and no description starts with "--".
TEST(DoorCommands, EveryRowIsACommandOfItsOwnInTheHelp) {
    std::set<std::string_view> names;
    for (const commands::DoorCommand* command : commands::DoorCommands()) {
        EXPECT_TRUE(command->name().starts_with("--")) << command->use;
        EXPECT_TRUE(names.insert(command->name()).second) << command->name() << " twice";
        EXPECT_FALSE(command->does.starts_with("--")) << command->use;
        EXPECT_EQ(commands::UsageOf(command->name()), "norvika-door " + std::string(command->use));
        EXPECT_NE(commands::HelpText().find("\n  " + std::string(command->name())), std::string::npos) << command->name();
    }
}

// The widths a value is cut to are the record's own, so --help cannot tell another.
TEST(DoorCommands, TheHelpGivesEachFieldsWidth) {
    std::string fields;
    for (const commands::NamedField& named : commands::NamedFields())
        fields += (fields.empty() ? "  " : ", ") + std::string(named.name) + " " +
                  std::to_string(directory::LayoutOf(named.field).width);
    EXPECT_EQ(fields, "  name 30, phone 12, baud 4, sysop 30, type 10, hours 10, notes 70");
    EXPECT_NE(commands::HelpText().find("and their widths:\n" + fields + "\n"), std::string::npos) << commands::HelpText();
}

TEST(DoorCommands, TheUseOfAnythingElseIsTheDoorsOwn) {
    EXPECT_EQ(commands::UsageOf(""), "norvika-door LOCAL | CONFIGURATION-FILE | COMMAND [ARGUMENT]...");
    EXPECT_EQ(commands::UsageOf("--no-such"), commands::UsageOf(""));
    EXPECT_EQ(commands::UsageOf("--watch"), "norvika-door --watch [NODE]");
}

}  // namespace
