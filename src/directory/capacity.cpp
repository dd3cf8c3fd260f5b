/*
 * Holds the capacity in one variable of the process and turns the sysop's text into a number or a
 * refusal message; parsing stores nothing, so its result takes effect only through the setter.
 */
#include "directory/capacity.h"

#include <string>

namespace directory {
namespace {

int capacity = kDefaultCapacity;

}  // namespace

int DirectoryCapacity() { return capacity; }

void SetDirectoryCapacity(int value) {
    if (value >= 1 && value <= kLargestCapacity) capacity = value;
}

std::optional<int> ParseCapacity(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // Three characters at most keep the sum below far from overflow; "007" gives 7, but "0012" is
    // refused for its length.
    if (text.empty() || text.size() > 3) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > kLargestCapacity) return std::nullopt;
    return value;
}

std::string CapacityRefusal(std::string_view where, std::string_view text) {
    return std::string(where) + " is \"" + std::string(text) + "\": the directory's capacity is a whole number from 1 to " +
           std::to_string(kLargestCapacity);
}

}  // namespace directory
