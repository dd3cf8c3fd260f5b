#pragma once
// One of the door's own commands, as a row of the command table: each command's file exports its
// row, and the table (command_table.cpp) lists them in the order of --help.
#include <string>
#include <string_view>
#include <vector>

namespace commands {

// A command's arguments after its name, as given.
using CommandArguments = std::vector<std::string>;

struct DoorCommand {
    std::string_view use;   // "--list [--json] [--dir DIR]": its name, then its arguments as --help gives them
    std::string_view does;  // what --help says it does
    int (*run)(const CommandArguments& arguments);

    std::string_view name() const { return use.substr(0, use.find(' ')); }
};

}  // namespace commands
