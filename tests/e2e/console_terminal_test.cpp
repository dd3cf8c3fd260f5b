// The sysop's console on terminals that do not fit it: one smaller than the screen, one that cannot
// move its cursor, and none at all for a local call.
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "e2e/caller_title_screen.h"
#include "e2e/directory_records.h"
#include "e2e/door_tool.h"
#include "e2e/pty_terminal.h"
#include "e2e/sysop_steps.h"
#include "e2e/temporary_directory.h"
#include "e2e/wait_until.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string kMainMenuPrompt = "Enter Choice >>>";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string Repeat(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
}

// The title screen's rule (rows 2 and 8) as far as a terminal `columns` wide shows it.
std::string RuleCut(int columns) {
    std::string rule = std::string(12, ' ') + Repeat("─", 55) + std::string(13, ' ');
    std::string cut;
    int shown = 0;
    for (std::size_t at = 0; at < rule.size() && shown < columns; ++shown) {
        std::size_t length = rule[at] == ' ' ? 1 : 3;
        cut += rule.substr(at, length);
        at += length;
    }
    return cut;
}

// The rows that fit of the title screen, and on the last row what the terminal lacks.
testing::AssertionResult ShowsTitleCutWithNotice(PtyTerminal& door) {
    int rows = door.rows();
    int columns = door.columns();
    std::string notice = "Console needs 80 x 25, not " + std::to_string(columns) + " x " + std::to_string(rows);
    bool shown = door.waitFor([&] {
        return door.rowTrimmed(rows) == notice && door.row(2) == RuleCut(columns) && door.row(8) == RuleCut(columns);
    });
    if (!shown)
        return testing::AssertionFailure() << "no title cut to " << columns << " x " << rows << " with \"" << notice
                                           << "\" under it:\n" << door.screenText();
    return testing::AssertionSuccess();
}

TEST(ConsoleTerminal, ASmallTerminalShowsWhatFitsSaysWhatItLacksAndIsDrawnInFullOnceItGrows) {
    PtyTerminal door;
    door.resize(10, 40);
    door.start({"LOCAL"});
    ASSERT_TRUE(ShowsTitleCutWithNotice(door));
    EXPECT_EQ(door.row(3).substr(15, 3 * 3 + 1), "┌┐ ┬") << door.screenText();

    // Each new size while the door waits at its prompt: the cut and the notice follow it.
    door.resize(20, 60);
    ASSERT_TRUE(ShowsTitleCutWithNotice(door));
    EXPECT_TRUE(Contains(door.rowTrimmed(14), "--> Press [ENTER]")) << door.screenText();

    door.resize(kRows, kColumns);
    ASSERT_TRUE(WaitForTitlePrompt(door));
    EXPECT_EQ(door.row(2), RuleCut(kColumns));
    EXPECT_FALSE(Contains(door.screenText(), "Console needs")) << door.screenText();
    ASSERT_TRUE(Answer(door, "\r", kMainMenuPrompt));
    door.send("q\r");
    EXPECT_EQ(door.waitForExit(), 0) << door.screenText();
}

// A terminal that cannot move its cursor: said once on standard error (this terminal), and the
// call is played from a console attached on another terminal, Alt+X and all.
struct UnfitTerminal {
    std::string name;
    std::optional<std::string> term;
    std::string said;
};

void PrintTo(const UnfitTerminal& unfit, std::ostream* out) { *out << unfit.name; }

class OnAnUnfitTerminal : public testing::TestWithParam<UnfitTerminal> {};

TEST_P(OnAnUnfitTerminal, ACallSaysSoAndIsPlayedFromAnAttachedConsole) {
    TemporaryDirectory scratch;
    std::string runDirectory = (scratch / "run").string();
    PtyTerminal door;
    door.start({"LOCAL"}, {{"TERM", GetParam().term}, {"NORVIKA_RUN_DIR", runDirectory}});
    std::string said = "norvika-door: the console needs a terminal that can move the cursor: " + GetParam().said +
                       "; the call goes on, and norvika-door --attach on another terminal is its console";
    ASSERT_TRUE(door.waitFor([&] { return Contains(door.output(), said); })) << Visible(door.output());
    std::string socket = runDirectory + "/node0-" + std::to_string(door.pid());
    ASSERT_TRUE(door.waitFor([&] { return fs::exists(socket); })) << Visible(door.output());

    PtyTerminal sysop;
    sysop.alsoRead(door);
    sysop.start({"--attach"}, {{"NORVIKA_RUN_DIR", runDirectory}});
    ASSERT_TRUE(WaitForTitlePrompt(sysop));
    ASSERT_TRUE(Answer(sysop, "\r", kMainMenuPrompt));
    sysop.send(kAltX);
    EXPECT_EQ(door.waitForExit(), 0) << Visible(door.output());
    EXPECT_EQ(sysop.waitForExit(), 0) << sysop.screenText();
    EXPECT_TRUE(Contains(sysop.output(), "the sysop sent the caller back to the BBS")) << Visible(sysop.output());
    // Nothing but that line, and the one of what a local call waits for, reached the unfit
    // terminal: no escape sequence, no screen as text.
    std::string process = std::to_string(door.pid());
    EXPECT_EQ(door.output(), said + "\r\nnorvika-door: this local call has no console here and waits for one: give "
                                    "norvika-door --attach " + process + " on another terminal; Ctrl+C here (or kill " +
                                    process + ") ends it\r\n")
        << Visible(door.output());
}

INSTANTIATE_TEST_SUITE_P(ConsoleTerminal, OnAnUnfitTerminal,
                         testing::Values(UnfitTerminal{"Dumb", "dumb", "TERM=dumb"},
                                         UnfitTerminal{"Unknown", "no-such-terminal", "TERM=no-such-terminal"},
                                         UnfitTerminal{"Unset", std::nullopt, "TERM is not set"}),
                         [](const testing::TestParamInfo<UnfitTerminal>& info) { return info.param.name; });

// No terminal at all (no controlling terminal, input and output redirected, as `LOCAL </dev/null`
// from cron or a script): nobody could play the call, so it ends at once and says why, touching
// nothing. Headless asked for is the way to play it from an attached console.
TEST(ConsoleTerminal, ALocalCallWithNoTerminalAtAllEndsAtOnceAndSaysWhy) {
    TemporaryDirectory folder;
    TemporaryDirectory scratch;
    std::string runDirectory = (scratch / "run").string();
    ToolOptions options;
    options.environment = {{"NORVIKA_RUN_DIR", runDirectory}};
    ToolRun run = RunTool({"LOCAL"}, folder.path(), options);
    EXPECT_EQ(run.status, 2) << run.errors;
    EXPECT_EQ(run.errors,
              "norvika-door: a local call needs a terminal for the sysop's keys, and there is none: start it in a "
              "terminal, or with NORVIKA_CONSOLE=none to play it from norvika-door --attach\n");
    EXPECT_EQ(run.output, "");
    EXPECT_TRUE(fs::is_empty(folder.path())) << "left " << fs::directory_iterator(folder.path())->path();
    EXPECT_FALSE(fs::exists(runDirectory)) << "it listened";

    options.environment["NORVIKA_CONSOLE"] = "none";
    DoorTool asked({"LOCAL"}, folder.path(), options);
    bool listens = false;
    for (int look = 0; look < 500 && !listens && !asked.ended(); ++look) {
        listens = fs::exists(runDirectory) && !fs::is_empty(runDirectory);
        if (!listens) usleep(10000);
    }
    EXPECT_TRUE(listens) << asked.errorsSoFar();
    EXPECT_FALSE(asked.ended()) << asked.errorsSoFar();
}

// A local call asked to run without a console here leaves this terminal blank: it says once what
// it waits for (the --attach that finds it) and how to end it, and ends as it says.
TEST(ConsoleTerminal, ALocalCallWithoutAConsoleSaysOnceWhatItWaitsForAndHowToEndIt) {
    TemporaryDirectory folder;
    TemporaryDirectory scratch;
    scratch.write("not-a-folder", "");
    struct Case {
        const char* what;
        std::string runDirectory;
        std::string says;  // after "norvika-door: this local call has no console here"
    };
    const Case cases[] = {
        {"listening", (scratch / "run").string(), " and waits for one: give norvika-door --attach PID on another terminal"},
        {"unable to listen", (scratch / "not-a-folder").string(), ", and no console can attach to this call: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ToolOptions options;
        options.environment = {{"NORVIKA_RUN_DIR", c.runDirectory}, {"NORVIKA_CONSOLE", "none"}};
        DoorTool call({"LOCAL"}, folder.path(), options);
        std::string process = std::to_string(call.pid());
        std::string says = c.says;
        if (says.find("PID") != std::string::npos) says.replace(says.find("PID"), 3, process);
        std::string start = "norvika-door: this local call has no console here" + says;
        std::string end = "; Ctrl+C here (or kill " + process + ") ends it\n";
        ASSERT_TRUE(WaitUntil({}, [&] { return call.errorsSoFar().ends_with(end) || call.ended(); }, 4 * kPatience))
            << call.errorsSoFar();
        EXPECT_TRUE(call.errorsSoFar().starts_with(start)) << call.errorsSoFar();
        call.signal(SIGINT);  // what Ctrl+C sends
        ToolRun run = call.finish();
        EXPECT_EQ(run.status, 0) << Described(run);
        EXPECT_EQ(run.errors.find(start), run.errors.rfind(start)) << "said twice: " << run.errors;
        EXPECT_EQ(run.output, "");
    }
}

}  // namespace
}  // namespace e2e
