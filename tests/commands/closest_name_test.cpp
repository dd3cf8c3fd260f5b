/*
 * Tries ClosestName, DidYouMean and NameDistance on tables of typed names: a near miss must bring
 * up the known name, while a distant or already correct one must bring up nothing. The first test
 * sends each row through both ClosestName and DidYouMean, so the name found and the hint built for
 * a message have to agree. The second checks the distance by itself, including its cut-off one
 * past the bound.
 */
#include "commands/closest_name.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const std::vector<std::string_view> kCommands = {"--help", "--list", "--add", "--edit", "--export", "--nodes", "--attach", "--watch"};
const std::vector<std::string_view> kFields = {"name", "phone", "baud", "sysop", "type", "hours", "notes"};

TEST(ClosestName, SuggestsTheNearestKnownNameOneOrTwoChangesAway) {
    struct Case {
        const char* typed;
        // A reference, so the rows share the two lists above instead of copying them.
        const std::vector<std::string_view>& known;
        const char* suggested;  // "" for none
    };
    const Case cases[] = {
        {"--lsit", kCommands, "--list"},    // two letters swapped
        {"--lst", kCommands, "--list"},     // one left out
        {"--listt", kCommands, "--list"},   // one too many
        {"--LIST", kCommands, "--list"},    // case aside
        {"--exprot", kCommands, "--export"},
        {"--atach", kCommands, "--attach"},
        {"--wtch", kCommands, "--watch"},
        {"--hepl", kCommands, "--help"},
        {"--ad", kCommands, "--add"},
        {"--no-such-command", kCommands, ""},
        {"--xyz", kCommands, ""},            // three changes from --add
        {"--list", kCommands, ""},           // known as typed
        {"Name", kFields, "name"},
        {"nam", kFields, "name"},
        {"NOTE", kFields, "notes"},
        {"bauds", kFields, "baud"},
        {"url", kFields, ""},
        {"telephone", kFields, ""},
        {"", kFields, ""},
    };
    for (const Case& c : cases) {
        std::optional<std::string> closest = commands::ClosestName(c.typed, c.known);
        EXPECT_EQ(closest.value_or(""), c.suggested) << c.typed;
        // The first character decides: for "" it is the terminating zero, so no hint is expected.
        EXPECT_EQ(commands::DidYouMean(c.typed, c.known), *c.suggested ? " (did you mean " + std::string(c.suggested) + "?)" : "")
            << c.typed;
    }
}

TEST(ClosestName, TheDistanceCountsEachChangeOnceAndStopsPastItsBound) {
    struct Case {
        const char* a;
        const char* b;
        std::size_t distance;
    };
    // Swapped neighbours count as one change, not two: lsit is 1 from list, and ab is 1 from ba.
    const Case cases[] = {
        {"list", "list", 0}, {"lsit", "list", 1}, {"lst", "list", 1}, {"kitten", "sitting", 3},
        {"abc", "", 3},      {"", "", 0},         {"ab", "ba", 1},    {"abcdef", "a", 3},  // bounded at 2 + 1
    };
    for (const Case& c : cases) EXPECT_EQ(commands::NameDistance(c.a, c.b, 2), std::min<std::size_t>(c.distance, 3)) << c.a << " " << c.b;
    EXPECT_EQ(commands::NameDistance(std::string(100000, 'a'), "a", 2), 3u);  // a huge name costs nothing
}

}  // namespace
