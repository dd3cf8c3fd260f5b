// The command line as a sysop or a BBS host types it, on a real terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/pty_terminal.h"

namespace e2e {
namespace {

using Arguments = std::vector<std::string>;

// Arguments whose joined tail, leading blanks removed, is empty.
class EmptyCommandLine : public testing::TestWithParam<Arguments> {};

TEST_P(EmptyCommandLine, SaysSoAndEndsWithStatusTwoTouchingNoFile) {
    PtyTerminal door;
    door.start(GetParam());
    EXPECT_TRUE(door.waitForText("NO CONFIGURATION FILE GIVEN")) << door.screenText();
    EXPECT_EQ(door.waitForExit(), 2);
    EXPECT_EQ(door.directory().files(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(CommandLine, EmptyCommandLine,
                         testing::Values(Arguments{}, Arguments{"   "}, Arguments{"", ""}));

struct InformationCase {
    std::string option;
    std::string shown;
};

void PrintTo(const InformationCase& information, std::ostream* out) { *out << information.option; }

class InformationOption : public testing::TestWithParam<InformationCase> {};

TEST_P(InformationOption, PrintsAndEndsWithStatusZeroTouchingNoFile) {
    PtyTerminal door;
    door.start({GetParam().option});
    EXPECT_EQ(door.waitForExit(), 0);
    EXPECT_NE(door.screenText().find(GetParam().shown), std::string::npos) << door.screenText();
    EXPECT_EQ(door.directory().files(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(CommandLine, InformationOption,
                         testing::Values(InformationCase{"--version", "Norvika Door 3.20"},
                                         InformationCase{"--help", "LOCAL"}));

// LOCAL in any case is a local call: the title screen, not a configuration file of that name.
class LocalInAnyCase : public testing::TestWithParam<std::string> {};

TEST_P(LocalInAnyCase, ShowsTheTitleScreen) {
    PtyTerminal door;
    door.start({GetParam()});
    EXPECT_TRUE(door.waitForText("--> Press [ENTER] to continue <--")) << door.screenText();
    EXPECT_FALSE(door.ended()) << "status " << door.waitForExit().value_or(-1) << "\n" << door.screenText();
    EXPECT_EQ(door.directory().files(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(CommandLine, LocalInAnyCase, testing::Values("local", "LoCaL", "LOCAL"));

}  // namespace
}  // namespace e2e

namespace {

// A first argument that starts with -- is one of the door's own commands, never a path.
TEST(CommandLine, AnUnknownCommandSaysSoAndEndsWithStatusTwoTouchingNoFile) {
    e2e::PtyTerminal door;
    door.start({"--no-such-command"});
    EXPECT_EQ(door.waitForExit(), 2);
    EXPECT_NE(door.screenText().find("unknown command --no-such-command"), std::string::npos) << door.screenText();
    EXPECT_EQ(door.directory().files(), std::vector<std::string>{});
}

}  // namespace
