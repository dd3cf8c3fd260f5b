#pragma once
// How many entries the directory holds: 9 unless the sysop sets another, up to 999. The setting
// is the process's, taken once at start (NORVIKA_CAPACITY, or a configuration file's ninth line)
// before any directory opens; the records themselves never change with it.
#include <optional>
#include <string>
#include <string_view>

#include "directory/directory_entry.h"

namespace directory {

constexpr int kDefaultCapacity = kDirectoryCapacity;
constexpr int kLargestCapacity = 999;
inline const char* const kCapacityVariable = "NORVIKA_CAPACITY";

// The capacity this process works with.
int DirectoryCapacity();
// Sets it; a value outside 1 to kLargestCapacity is not taken.
void SetDirectoryCapacity(int capacity);

// A capacity as the sysop writes it: a whole number from 1 to 999, blanks around it allowed.
std::optional<int> ParseCapacity(std::string_view text);
// "NORVIKA_CAPACITY is "abc": the directory's capacity is a whole number from 1 to 999".
std::string CapacityRefusal(std::string_view where, std::string_view text);

}  // namespace directory
