// The command line as a sysop or a BBS host types it, on a real terminal.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/door_tool.h"
#include "e2e/pty_terminal.h"
#include "e2e/temporary_directory.h"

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
                                         InformationCase{"--help", "See norvika-door(1)"}));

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

namespace e2e {
namespace {

enum class Stream { Output, Errors };

// One command line, as a sysop's shell or a host's script runs it without a terminal.
struct CommandLineCase {
    std::vector<std::string> arguments;
    int status;
    Stream stream;         // where the message goes; the other stream stays empty
    std::string message;   // a part of it
};

void PrintTo(const CommandLineCase& c, std::ostream* out) {
    *out << "norvika-door";
    for (const std::string& argument : c.arguments) *out << " '" << argument << "'";
}

const std::string kHelpPointer = "Try 'norvika-door --help' for more information.\n";

class CommandLineTable : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTable, EndsWithItsStatusAndItsMessageOnItsStreamTouchingNoFile) {
    TemporaryDirectory folder;
    ToolRun run = RunTool(GetParam().arguments, folder.path());
    EXPECT_EQ(run.status, GetParam().status);
    const std::string& said = GetParam().stream == Stream::Output ? run.output : run.errors;
    const std::string& quiet = GetParam().stream == Stream::Output ? run.errors : run.output;
    EXPECT_NE(said.find(GetParam().message), std::string::npos) << said;
    EXPECT_EQ(quiet, "");
    // A usage message, in one style: what is wrong, the use, and the pointer to --help.
    if (GetParam().status == 2) {
        EXPECT_NE(run.errors.find("\nusage: norvika-door "), std::string::npos) << run.errors;
        EXPECT_TRUE(run.errors.ends_with(kHelpPointer)) << run.errors;
    }
    EXPECT_EQ(folder.files(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Information, CommandLineTable,
    testing::Values(CommandLineCase{{"--help"}, 0, Stream::Output, "Usage: norvika-door LOCAL\n"},
                    CommandLineCase{{"-h"}, 0, Stream::Output, "Usage: norvika-door LOCAL\n"},
                    CommandLineCase{{"--version"}, 0, Stream::Output, "Norvika Door 3.20\nLicence: MIT."},
                    CommandLineCase{{"-V"}, 0, Stream::Output, "Norvika Door 3.20\nLicence: MIT."}));

INSTANTIATE_TEST_SUITE_P(
    Misuse, CommandLineTable,
    testing::Values(
        CommandLineCase{{"--version", "extra"}, 2, Stream::Errors,
                        "norvika-door --version: unexpected argument extra\nusage: norvika-door --version\n"},
        CommandLineCase{{"-V", "extra"}, 2, Stream::Errors, "norvika-door --version: unexpected argument extra\n"},
        CommandLineCase{{"--help", "me"}, 2, Stream::Errors, "norvika-door --help: unexpected argument me\n"},
        CommandLineCase{{"-h", "me"}, 2, Stream::Errors, "norvika-door --help: unexpected argument me\n"},
        CommandLineCase{{"-list"}, 2, Stream::Errors,
                        "norvika-door: unknown option -list (did you mean --list?)\nusage: norvika-door LOCAL | CONFIGURATION-FILE | COMMAND"},
        CommandLineCase{{"-"}, 2, Stream::Errors, "norvika-door: unknown option -\n"},
        CommandLineCase{{"-x", "door.cfg"}, 2, Stream::Errors, "norvika-door: unknown option -x\n"},
        CommandLineCase{{"--no-such-command"}, 2, Stream::Errors, "norvika-door: unknown command --no-such-command\n"},
        CommandLineCase{{"--lsit"}, 2, Stream::Errors, "norvika-door: unknown command --lsit (did you mean --list?)\nusage: "},
        CommandLineCase{{"--imprt", "x.json"}, 2, Stream::Errors, "norvika-door: unknown command --imprt (did you mean --import?)\n"},
        CommandLineCase{{"--Help"}, 2, Stream::Errors, "norvika-door: unknown command --Help (did you mean --help?)\n"},
        CommandLineCase{{"--import", "x.json", "--dryrun"}, 2, Stream::Errors,
                        "norvika-door --import: unknown option --dryrun (did you mean --dry-run?)\n"},
        CommandLineCase{{"--nodes", "1"}, 2, Stream::Errors,
                        "norvika-door --nodes: unexpected argument 1\nusage: norvika-door --nodes\n"},
        CommandLineCase{{"--attach", "x"}, 2, Stream::Errors,
                        "norvika-door --attach: x is no node number or process id\nusage: norvika-door --attach [NODE]\n"},
        CommandLineCase{{"--watch", "1", "2"}, 2, Stream::Errors, "norvika-door --watch: unexpected argument 2\n"},
        CommandLineCase{{"--list", "--yes"}, 2, Stream::Errors,
                        "norvika-door --list: unknown option --yes\nusage: norvika-door --list [--json] [--dir DIR]\n"},
        CommandLineCase{{"--test"}, 2, Stream::Errors, "usage: norvika-door --test CONFIG\n"}));

// With nothing on the command line the line stays on standard output, as ever; the pointer to
// --help follows it on standard error.
TEST(CommandLine, NoConfigurationFileGivenIsFollowedByThePointerOnStandardError) {
    TemporaryDirectory folder;
    ToolRun run = RunTool({}, folder.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "NO CONFIGURATION FILE GIVEN\n");
    EXPECT_EQ(run.errors, "usage: norvika-door LOCAL | CONFIGURATION-FILE | COMMAND [ARGUMENT]...\n" + kHelpPointer);
    EXPECT_EQ(folder.files(), std::vector<std::string>{});
}

// A first argument that starts with - but names a file (or starts a path that has blanks in it, as
// hosts pass it unquoted) is the configuration file: a short one ends the call with error 62.
TEST(CommandLine, AnExistingFileWhoseNameStartsWithADashIsTheConfigurationFile) {
    const std::vector<std::string> commandLines[] = {{"-node1.cfg"}, {"-node", "one.cfg"}};
    for (const auto& arguments : commandLines) {
        TemporaryDirectory folder;
        std::string name = arguments.size() == 1 ? arguments[0] : arguments[0] + " " + arguments[1];
        folder.write(name, "Ember BBS\r\n");
        ToolOptions options;
        options.environment = {{"NORVIKA_COM1", "stdio"}};
        ToolRun run = RunTool(arguments, folder.path(), options);
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_NE(folder.read("door.ERR").find("ERROR 62 at line 2"), std::string::npos) << name;
        EXPECT_NE(run.errors.find("configuration file is short: " + name), std::string::npos) << run.errors;
    }
}

// What a command says that cannot be written out is a failure, whichever command it is.
TEST(CommandLine, AWriteErrorOnStandardOutputIsStatusOneForEveryCommand) {
    const std::vector<std::string> commandLines[] = {{"--help"}, {"-h"}, {"--version"}, {"--list"},
                                                     {"--nodes"}, {"--test", "LOCAL"}, {"--check"}};
    for (const auto& arguments : commandLines) {
        TemporaryDirectory folder;
        folder.write("NORVIKA.DAT", "");
        ToolOptions options;
        options.environment = {{"NORVIKA_RUN_DIR", (folder / "run").string()}};
        options.outputPath = "/dev/full";
        ToolRun run = RunTool(arguments, folder.path(), options);
        EXPECT_EQ(run.status, 1) << arguments.front();
        EXPECT_NE(run.errors.find("No space left on device"), std::string::npos) << arguments.front() << ": " << run.errors;
    }
}

// --help as Unix tools lay it out: the usage lines, each command with its arguments and one line
// of what it does, the environment, and the manual page.
TEST(CommandLine, HelpListsUsageCommandsEnvironmentAndTheManualPage) {
    TemporaryDirectory folder;
    ToolRun run = RunTool({"--help"}, folder.path());
    ASSERT_EQ(run.status, 0);
    const std::string& help = run.output;
    EXPECT_TRUE(help.starts_with("Usage: norvika-door LOCAL\n       norvika-door CONFIGURATION-FILE\n"
                                 "       norvika-door COMMAND [ARGUMENT]...\n"))
        << help;
    const char* const commands[] = {"--help", "--version", "--test CONFIG", "--list [--json] [--dir DIR]",
                                    "--add", "--edit N", "--remove N|N-M... [--silent-for DAYS] [--yes] [--dir DIR]",
                                    "--import FILE|-",
                                    "--export [CONFIG] [--html FILE] [--title TEXT] [--syncterm FILE] [--dir DIR]",
                                    "--check [--repair [--keep N] [--yes]] [--dir DIR]",
                                    "--probe [--timeout S] [--parallel N] [--quiet] [--dir DIR]", "--nodes", "--attach [NODE]",
                                    "--watch [NODE]"};
    std::size_t last = 0;
    for (const char* command : commands) {
        std::string line = "\n  " + std::string(command);
        std::size_t at = help.find(line, last);
        bool listed = at != std::string::npos && (help[at + line.size()] == ' ' || help[at + line.size()] == '\n');
        EXPECT_TRUE(listed) << command << " is not listed in its place";
        if (listed) last = at;
    }
    std::size_t environment = help.find("\nEnvironment:\n");
    ASSERT_NE(environment, std::string::npos) << help;
    EXPECT_GT(environment, last);
    for (const char* variable : {"NORVIKA_COM1", "NORVIKA_CALLER_CHARSET", "NORVIKA_CONSOLE", "NORVIKA_RUN_DIR"})
        EXPECT_NE(help.find("\n  " + std::string(variable), environment), std::string::npos) << variable;
    EXPECT_TRUE(help.ends_with("See norvika-door(1) for the files, the exit statuses and the error numbers.\n")) << help;
    // Every line fits an 80-column terminal.
    std::size_t start = 0;
    for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
}

}  // namespace
}  // namespace e2e
