// The directory's capacity as the real door takes it from NORVIKA_CAPACITY: a value that is no
// capacity stops every command and every call before it touches a file; a larger one is what the
// commands count with.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/door_tool.h"
#include "e2e/temporary_directory.h"

namespace e2e {
namespace {

// Adding `width` spaces before cutting gives exactly `width` characters: short text is filled up
// and long text is cut.
std::string Padded(const std::string& text, std::size_t width) { return (text + std::string(width, ' ')).substr(0, width); }

std::string Records(int count) {
    // Each record is 30 + 12 + 4 + 30 + 10 + 10 + 70 = 166 bytes. Record 1 has the phone
    // 311-555-0100 and record 22 has 332-555-0100.
    std::string bytes;
    for (int k = 1; k <= count; ++k)
        bytes += Padded("Board " + std::to_string(k), 30) + Padded("3" + std::to_string(10 + k) + "-555-0100", 12) +
                 Padded("2400", 4) + Padded("Sysop", 30) + Padded("WILDCAT", 10) + Padded("24 HRS", 10) + Padded("", 70);
    return bytes;
}

ToolOptions WithCapacity(const std::string& capacity) {
    ToolOptions options;
    options.environment["NORVIKA_CAPACITY"] = capacity;
    return options;
}

TEST(DirectoryCapacity, AValueThatIsNoCapacityStopsCommandsAndCallsTouchingNothing) {
    for (const std::string capacity : {"0", "-1", "1000", "abc", ""}) {
        // The first element names its type because the type of the braced list is deduced from it;
        // the bare braces after it then convert.
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"--list"}, {"--export"}, {"--check", "--repair"}, {"LOCAL"}}) {
            TemporaryDirectory folder;
            // Three records and 4 stray bytes make 502 bytes. A --check --repair that got as far
            // as the file would cut those 4, so unchanged bytes show that the setting was judged
            // first.
            folder.write("NORVIKA.DAT", Records(3) + "torn");
            ToolRun run = RunTool(arguments, folder.path(), WithCapacity(capacity));
            EXPECT_EQ(run.status, 2) << capacity << " " << arguments[0];
            // The whole text is compared because status 2 alone proves little: a LOCAL call
            // without a terminal ends with 2 as well.
            EXPECT_EQ(run.errors, "norvika-door: NORVIKA_CAPACITY is \"" + capacity +
                                      "\": the directory's capacity is a whole number from 1 to 999\n")
                << arguments[0];
            EXPECT_EQ(run.output, "") << arguments[0];
            EXPECT_EQ(folder.files(), std::vector<std::string>{"NORVIKA.DAT"}) << arguments[0];
            EXPECT_EQ(folder.read("NORVIKA.DAT"), Records(3) + "torn");
        }
    }
}

TEST(DirectoryCapacity, HelpAndVersionSayWhatTheySayWhateverTheSetting) {
    for (const std::string command : {"--help", "--version"}) {
        TemporaryDirectory folder;
        ToolRun run = RunTool({command}, folder.path(), WithCapacity("abc"));
        EXPECT_EQ(run.status, 0) << command << ": " << run.errors;
        EXPECT_NE(run.output, "");
    }
}

TEST(DirectoryCapacity, ListAndCheckCountWithALargerCapacity) {
    TemporaryDirectory folder;
    folder.write("NORVIKA.DAT", Records(22));
    ToolRun list = RunTool({"--list"}, folder.path(), WithCapacity("20"));
    ASSERT_EQ(list.status, 0) << list.errors;
    EXPECT_NE(list.output.find(": 22 entries, no place free. Calls show only entries 1 to 20.\n"), std::string::npos)
        << list.output;
    // A text that is not found gives npos, the largest value, so the chain below fails if any of
    // the three is missing as well as when they are out of order.
    std::size_t twenty = list.output.find("\n20  Board 20 ");
    std::size_t line = list.output.find("\n    -- calls show no entry below this line --\n");
    std::size_t next = list.output.find("\n21  Board 21 ");
    EXPECT_TRUE(twenty < line && line < next && next != std::string::npos) << list.output;

    // Spaces around the number are accepted: " 30 " counts as 30, which leaves 30 - 22 = 8 places
    // free.
    ToolRun json = RunTool({"--list", "--json"}, folder.path(), WithCapacity(" 30 "));
    ASSERT_EQ(json.status, 0) << json.errors;
    EXPECT_NE(json.output.find("\"capacity\": 30,\n  \"count\": 22,\n  \"free\": 8,"), std::string::npos) << json.output;
    EXPECT_EQ(json.output.find("\"shown\": false"), std::string::npos);

    // 999 is the largest capacity accepted, and 999 - 22 = 977 places stay free.
    ToolRun check = RunTool({"--check"}, folder.path(), WithCapacity("999"));
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("calls show entries 1 to 22; 977 of 999 places free."), std::string::npos) << check.output;
}

}  // namespace
}  // namespace e2e
