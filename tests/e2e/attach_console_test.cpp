// A call started as a Linux BBS host starts a door (the caller's pty on stdio, no terminal), and
// the sysop's console attached to it from another terminal: norvika-door --nodes, --attach and
// --watch on ptys read through libvterm, and a hand-made client at the call's socket for what a
// broken, stalled or hostile one does.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/call_files.h"
#include "e2e/caller_line.h"
#include "e2e/caller_title_screen.h"
#include "e2e/console_socket_client.h"
#include "e2e/door_copy.h"
#include "e2e/door_tool.h"
#include "e2e/fake_door.h"
#include "e2e/pty_terminal.h"
#include "e2e/stdio_door.h"
#include "e2e/sysop_steps.h"
#include "e2e/temporary_directory.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Looked for inside a row or in the caller's bytes, so it has no leading blanks.
const std::string kMainMenuPrompt = "Enter Choice >>>";
const std::string kDetach = "\x1d";  // Ctrl+]
// The user and group id commonly given to nobody on Linux. It stands for a second user, and
// becoming that user takes root.
constexpr unsigned int kNobody = 65534;
// The line of DOOR.SYS that carries the node number; startCall replaces it so that the socket's
// name is known.
constexpr int kNodeLine = 4;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Counts without overlap, going on after each match: "aa" is in "aaaa" twice. The part must not be
// empty, or the search would never move forward.
int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// One call and what a test needs around it. The caller's end is the line, the door runs on it, and
// consoles find the call through the run directory, which has to be the same for the door and for
// each client.
class AttachedCall : public testing::Test {
protected:
    // Only names the directory and does not create it, so a normal call shows that the door makes
    // it by itself. Tests that need a particular one create it before the call starts.
    void SetUp() override { runDirectory = (scratch / "run").string(); }

    // Works on its own copy and replaces any run directory already in it, so neither side falls
    // back on the real one of the user running the tests.
    Environment withRunDirectory(Environment environment = {}) const {
        environment["NORVIKA_RUN_DIR"] = runDirectory;
        return environment;
    }

    // The call on node 3, at its title prompt; listening, unless told otherwise.
    void startCall(bool listens = true, const DoorSysCall& call = {}) {
        // The configuration names DOOR.SYS by its path, and the door gets only the configuration,
        // so both files have to be there before it starts.
        host.write("DOOR.SYS", WithLine(DoorSysFile(call), kNodeLine, "3"));
        host.write("door.cfg", ConfigurationFile("Ember BBS", (host / "DOOR.SYS").string()));
        door.start({(host / "door.cfg").string()}, withRunDirectory({{"NORVIKA_COM1", "stdio"}}));
        ASSERT_TRUE(waitForCaller(kCallerPromptEnd)) << failure();
        if (listens) {
            // The title prompt does not prove that the socket is there yet, so a client started
            // right after it might find no call.
            ASSERT_TRUE(door.waitFor([&] { return fs::exists(socketPath()); })) << failure();
        }
    }

    // The name is made of the node and the process id, so it is known only once the door has been
    // started, and it fits only a call on node 3.
    std::string socketPath() const { return runDirectory + "/node3-" + std::to_string(door.pid()); }

    // The client, on a terminal of its own; the caller's line is read while it is waited for.
    void attach(PtyTerminal& client, const std::string& command = "--attach", const Environment& environment = {}) {
        // The caller's pty holds only a limited amount. If nobody read it while a test waits for
        // the client, the door could block on writing and the screen would never reach the
        // console.
        client.alsoRead(line);
        client.start({command}, withRunDirectory(environment));
    }

    // What --nodes prints, once it has ended with status 0.
    std::string listCalls() {
        PtyTerminal lister;
        lister.alsoRead(line);
        lister.start({"--nodes"}, withRunDirectory());
        EXPECT_EQ(lister.waitForExit(), 0) << lister.screenText();
        return lister.screenText();
    }

    // Pass the size received so far as the start to wait for something new; from 0, text from an
    // earlier screen would be found at once.
    bool waitForCaller(const std::string& text, std::size_t from = 0) {
        return door.waitFor([&] { return line.received().find(text, from) != std::string::npos; });
    }

    std::string failure() const { return door.report(); }

    TemporaryDirectory scratch;
    std::string runDirectory;
    // Declared before the door, which is built on it. Members are destroyed in reverse order, so
    // the door goes first and never outlives its line.
    CallerLine line;
    TemporaryDirectory host;
    StdioDoor door{line};
};

// ---------------------------------------------------------------------------------------------
// Finding the call.

TEST_F(AttachedCall, NodesListsTheCallWithItsNodeProcessCallerDirectoryAndConsole) {
    startCall();
    std::string listing = listCalls();
    EXPECT_TRUE(Contains(listing, "NODE  PROCESS  CALLER       DIRECTORY")) << listing;
    // The process id is set to the right in 7 columns: 4321 gets three blanks in front. The last
    // digit of the time is left open, so the row matches for the first ten seconds of the call.
    std::string row = "   3  " + std::string(7 - std::to_string(door.pid()).size(), ' ') + std::to_string(door.pid()) +
                      "  Jane Caller  " + door.directory().path().string() + "  0:00:0";
    EXPECT_TRUE(Contains(listing, row)) << listing << "\nwanted: " << row;
    EXPECT_TRUE(Contains(listing, "none")) << listing;

    PtyTerminal sysop;
    attach(sysop);
    ASSERT_TRUE(WaitForTitlePrompt(sysop));
    // The listing is asked for a second time, now with a console on the call, so the change from
    // "none" comes from that console.
    EXPECT_TRUE(Contains(listCalls(), "attached")) << "with a console attached";
}

// NODE is a node number first, a process id else; none names the only call.
TEST_F(AttachedCall, AttachNamesTheCallByNodeOrProcess) {
    startCall();
    CallerLine otherLine;
    StdioDoor other{otherLine};
    // The second call gets node 3 as well, so the node alone cannot tell the two apart; their
    // sockets differ in the process id.
    host.write("OTHER.SYS", WithLine(DoorSysFile({.name = "Ann Other"}), kNodeLine, "3"));
    host.write("other.cfg", ConfigurationFile("Ember BBS", (host / "OTHER.SYS").string()));
    other.start({(host / "other.cfg").string()}, withRunDirectory({{"NORVIKA_COM1", "stdio"}}));
    ASSERT_TRUE(other.waitFor([&] { return otherLine.received().ends_with(kCallerPromptEnd); }));
    ASSERT_TRUE(other.waitFor([&] { return fs::exists(runDirectory + "/node3-" + std::to_string(other.pid())); }));

    // Status 1 means the arguments were understood but do not lead to one call, 2 that they are
    // wrong in themselves: a name that is no number, or one argument too many. "9" is tried as a
    // node and as a process before it is given up.
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string says;
    } cases[] = {
        {{"--attach"}, 1, "2 calls are running: name one by its node or process"},
        {{"--attach", "3"}, 1, "2 calls are running on node 3: name one by its process"},
        {{"--attach", "9"}, 1, "no call is running on node 9 or in process 9"},
        {{"--watch", "x"}, 2, "usage: norvika-door --watch [NODE]"},
        {{"--attach", "3", "4"}, 2, "usage: norvika-door --attach [NODE]"},
    };
    for (const Case& c : cases) {
        PtyTerminal client;
        client.alsoRead(line);
        // Two doors are running, and both callers' lines have to be read, or the one left out
        // could fill up and hold its door.
        client.alsoRead(otherLine);
        client.start(c.arguments, withRunDirectory());
        EXPECT_EQ(client.waitForExit(), c.status) << c.arguments.back();
        EXPECT_TRUE(Contains(client.output(), c.says)) << Visible(client.output());
    }

    PtyTerminal sysop;
    sysop.alsoRead(line);
    sysop.alsoRead(otherLine);
    sysop.start({"--attach", std::to_string(other.pid())}, withRunDirectory());
    ASSERT_TRUE(WaitForTitlePrompt(sysop));
    ASSERT_TRUE(ShowStatistics(sysop));
    // The name in the statistics proves which of the two calls was reached, as their title screens
    // do not differ in what is checked here.
    EXPECT_GT(RowShowing(sysop, "Displaying user statistics for Ann Other"), 0) << sysop.screenText();
}

// On a terminal narrower than the rows the directory goes on under itself; to a pipe each call is
// one line, whatever its length.
TEST_F(AttachedCall, NodesFitsTheTerminalFoldingTheDirectory) {
    startCall();
    const std::string directory = door.directory().path().string();
    constexpr int kNarrow = 64;
    PtyTerminal narrow(25, kNarrow);
    narrow.alsoRead(line);
    narrow.start({"--nodes"}, withRunDirectory());
    ASSERT_EQ(narrow.waitForExit(), 0) << narrow.screenText();

    std::vector<std::string> lines;
    // The raw output is split and not the screen, since the emulator would hide a line that ran
    // over the width. A terminal turns each newline into CR and LF, so that pair ends a line.
    std::string said = narrow.output();
    for (std::size_t at = 0, end; (end = said.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(said.substr(at, end - at));
    ASSERT_GE(lines.size(), 3u) << Visible(said);
    for (const std::string& printed : lines) EXPECT_LE(printed.size(), std::size_t(kNarrow)) << printed;
    std::size_t column = lines[0].find("DIRECTORY");
    ASSERT_NE(column, std::string::npos) << lines[0];
    EXPECT_TRUE(Contains(lines[1], "Jane Caller")) << lines[1];
    std::string pieces;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        ASSERT_GT(lines[i].size(), column) << lines[i];
        if (i > 1) {
            EXPECT_EQ(lines[i].substr(0, column), std::string(column, ' ')) << "not under its column: " << lines[i];
        }
        // Cuts the directory column out of a line, up to the next blank, which drops the time
        // behind it on the first row. Where no blank follows, the count becomes huge and substr
        // takes the rest. Joined again, the pieces must give the path unchanged, which relies on a
        // path without blanks.
        pieces += lines[i].substr(column, lines[i].find(' ', column) - column);
    }
    EXPECT_EQ(pieces, directory) << Visible(said);

    ToolOptions toPipe;
    toPipe.environment = withRunDirectory();
    ToolRun piped = RunTool({"--nodes"}, door.directory().path(), toPipe);
    EXPECT_EQ(piped.status, 0) << piped.errors;
    EXPECT_TRUE(Contains(piped.output, "  Jane Caller  " + directory + "  0:00:")) << piped.output;
    // The heading and one call: two newlines show that the long row was not folded.
    EXPECT_EQ(Count(piped.output, "\n"), 2) << piped.output;
}

// A line of text as its characters, one UTF-8 sequence each.
std::vector<std::string> Characters(const std::string& line) {
    std::vector<std::string> characters;
    for (char c : line) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 || characters.empty()) characters.emplace_back();
        characters.back() += c;
    }
    return characters;
}

// A text as --nodes shows it, folded under itself at whatever column it starts in: its first
// piece, then each line that is blank up to that column, until the next gap of two blanks.
std::string Unfolded(const std::vector<std::vector<std::string>>& lines, const std::string& start) {
    for (std::size_t first = 0; first < lines.size(); ++first) {
        const auto& line = lines[first];
        std::string text;
        for (const std::string& c : line) text += c;
        std::size_t at = text.find(start);
        if (at == std::string::npos) continue;
        const std::size_t column = Characters(text.substr(0, at)).size();
        auto cellFrom = [&](const std::vector<std::string>& row) {
            std::string cell;
            for (std::size_t c = column; c < row.size() && !(row[c] == " " && c + 1 < row.size() && row[c + 1] == " ");
                 ++c)
                cell += row[c];
            return cell;
        };
        std::string whole = cellFrom(line);
        for (std::size_t next = first + 1; next < lines.size(); ++next) {
            const auto& row = lines[next];
            bool under = row.size() > column && row[column] != " " &&
                         std::all_of(row.begin(), row.begin() + column, [](const std::string& c) { return c == " "; });
            if (!under) break;
            whole += cellFrom(row);
        }
        return whole;
    }
    return "";
}

// At every width from 20 columns up no line of --nodes is wider than the terminal, and every
// directory is there whole, folded under itself: in the table, or in a block a call on a terminal
// too narrow for the table's headings.
TEST_F(AttachedCall, NodesFitsEveryWidthAndFoldsEveryDirectoryWhole) {
    fs::create_directory(runDirectory);
    chmod(runDirectory.c_str(), 0700);
    const std::vector<std::string> directories = {
        "/srv/ember/doors/a-directory-name-that-runs-on-and-on-past-any-column/norvika",
        "/home/zed/" + std::string(70, 'x') + "/door",  // a folder longer than any piece
        "/opt/d\xc3\xb8rs/\xc3\xbcn\xc3\xaf" "code-names-fold-by-their-characters-not-bytes",
    };
    std::vector<std::unique_ptr<FakeDoor>> calls;
    for (std::size_t i = 0; i < directories.size(); ++i) {
        std::string caller = "Caller With A Long Name " + std::to_string(i);
        calls.push_back(std::make_unique<FakeDoor>(FakeDoorSetUp{
            runDirectory, std::nullopt, DoorFrame(kStatus, StatusOfCall(1000 + i, caller, directories[i]))}));
        ASSERT_TRUE(calls.back()->listening());
    }
    for (int width : {20, 21, 24, 30, 36, 40, 42, 45, 49, 50, 51, 55, 57, 60, 64, 72, 80, 90, 100}) {
        PtyTerminal lister(25, width);
        for (auto& call : calls) lister.alsoRead(*call);
        lister.start({"--nodes"}, withRunDirectory());
        ASSERT_EQ(lister.waitForExit(), 0) << "at " << width << " columns: " << Visible(lister.output());
        std::vector<std::vector<std::string>> lines;
        const std::string said = lister.output();
        for (std::size_t at = 0, end; (end = said.find("\r\n", at)) != std::string::npos; at = end + 2)
            lines.push_back(Characters(said.substr(at, end - at)));
        ASSERT_GE(lines.size(), 1 + directories.size()) << Visible(said);
        for (const auto& line : lines)
            EXPECT_LE(line.size(), std::size_t(width)) << "at " << width << " columns: " << Visible(said);
        for (const std::string& directory : directories)
            EXPECT_EQ(Unfolded(lines, directory.substr(0, 5)), directory) << "at " << width << " columns:\n" << said;
    }
}

TEST_F(AttachedCall, NodesWithoutACallSaysSo) {
    // No door was started, so the run directory does not even exist. That is no error: listCalls
    // also expects status 0.
    EXPECT_TRUE(Contains(listCalls(), "No call is running that you may attach to."));
}

// Among many calls (more than one thread asks), one that takes the question and never answers and
// one that refuses hold up none of the others: every call that answers is listed once, and the
// two are told once each.
TEST_F(AttachedCall, NodesListsEveryCallThatAnswersBesideOneThatNeverDoes) {
    constexpr int kAnswering = 40;
    std::vector<std::unique_ptr<FakeDoor>> answering;
    for (int i = 0; i < kAnswering; ++i) {
        std::string status = StatusOfCall(1000 + i, "Caller " + std::to_string(i));
        answering.push_back(std::make_unique<FakeDoor>(FakeDoorSetUp{runDirectory, std::nullopt, DoorFrame(kStatus, status)}));
        ASSERT_TRUE(answering.back()->listening());
    }
    FakeDoor silent({runDirectory, std::nullopt, ""});
    FakeDoor refusing({runDirectory, std::nullopt, DoorFrame(kRefused, "not now")});
    ASSERT_TRUE(silent.listening() && refusing.listening());

    ToolOptions options;
    options.environment = withRunDirectory();
    ToolRun listed = RunTool({"--nodes"}, scratch.path(), options);
    ASSERT_EQ(listed.status, 0) << listed.errors;
    EXPECT_EQ(Count(listed.output, "\n"), kAnswering + 1) << listed.output;
    for (int i = 0; i < kAnswering; ++i)
        EXPECT_EQ(Count(listed.output, "  " + std::to_string(1000 + i) + "  Caller " + std::to_string(i) + " "), 1)
            << "caller " << i << " in:\n" << listed.output;
    EXPECT_EQ(Count(listed.errors, "\n"), 2) << listed.errors;
    EXPECT_EQ(Count(listed.errors, "norvika-door: the call at " + silent.socketPath() + " did not answer\n"), 1)
        << listed.errors;
    EXPECT_EQ(Count(listed.errors, "norvika-door: the call at " + refusing.socketPath() + " refuses: not now\n"), 1)
        << listed.errors;
}

// ---------------------------------------------------------------------------------------------
// The console: the screen as it stands and every hot key.

TEST_F(AttachedCall, AttachShowsTheCallersScreenAsItStandsWithTheMinutesFigure) {
    startCall();
    PtyTerminal sysop;
    attach(sysop);
    ASSERT_TRUE(WaitForTitlePrompt(sysop));
    std::string minutes = sysop.row(24).substr(75, 4);
    // The call starts with 45 minutes, and one may pass before the screen is read, so 44 is
    // accepted too, with the figure at either place within its four columns.
    EXPECT_TRUE(minutes == "  45" || minutes == "  44" || minutes == " 45 " || minutes == " 44 ") << "'" << minutes << "'";
    EXPECT_TRUE(sysop.hasColours(24, 77, 0, 15));
    // Only the minutes: the full status bar comes after a shell.
    EXPECT_EQ(sysop.rowTrimmed(25), "");

    // The key comes from the caller and not from the console, so the menu shows that the console
    // follows the call after its first screen.
    line.send("\r");
    EXPECT_TRUE(sysop.waitForText(kMainMenuPrompt)) << sysop.screenText();
}

TEST_F(AttachedCall, F2ShowsTheStatisticsWithTheCallersName) {
    startCall();
    PtyTerminal sysop;
    attach(sysop);
    ASSERT_TRUE(WaitForTitlePrompt(sysop));
    ASSERT_TRUE(ShowStatistics(sysop)) << failure();
    EXPECT_GT(RowShowing(sysop, "Displaying user statistics for Jane Caller"), 0) << sysop.screenText();
    // The caller is told to wait while the statistics are up, and a key at the console ends the
    // pause on both sides.
    EXPECT_TRUE(waitForCaller("Please wait while the sysop performs a needed task.")) << failure();
    sysop.send("x");
    EXPECT_TRUE(waitForCaller("Sysop has finished.")) << failure();
    EXPECT_TRUE(sysop.waitForText("Norvika Door has sucessfully resumed.")) << sysop.screenText();
}

TEST_F(AttachedCall, F7ChatGoesBothWaysAndEscEndsIt) {
    startCall();
    PtyTerminal sysop;
    attach(sysop);
    ASSERT_TRUE(WaitForTitlePrompt(sysop));
    sysop.send(kF7);
    ASSERT_TRUE(waitForCaller("Hello, JANE CALLER")) << failure();
    ASSERT_TRUE(sysop.waitForText("Sysop, press ESC to exit.")) << sysop.screenText();

    std::size_t before = line.received().size();
    line.send("hi\r");
    ASSERT_TRUE(sysop.waitFor([&] { return RowShowing(sysop, "hi") > 0; })) << sysop.screenText();
    // Taken again after the caller's own line was echoed, so the next wait can be met only by what
    // the sysop types.
    before = line.received().size();
    sysop.send("yo\r");
    ASSERT_TRUE(waitForCaller("yo\r\n", before)) << failure();
    // The answer must stand on the row right below the caller's words: both write to the same
    // chat, one line after the other.
    EXPECT_TRUE(sysop.waitFor([&] { return RowShowing(sysop, "yo") == RowShowing(sysop, "hi") + 1; }))
        << sysop.screenText();

    before = line.received().size();
    sysop.send("\x1b");
    EXPECT_TRUE(waitForCaller("[Chat Mode Ended]", before)) << failure();
    EXPECT_TRUE(sysop.waitForText("[Chat Mode Ended]")) << sysop.screenText();
}

TEST_F(AttachedCall, F10SendsTheCallerBackAndTheClientSaysHowTheCallEnded) {
    startCall();
    PtyTerminal sysop;
    attach(sysop);
    ASSERT_TRUE(WaitForTitlePrompt(sysop));
    sysop.send(kF10);
    // The door ends first and the client after it, because the client learns the reason from the
    // door and prints it.
    ASSERT_EQ(door.waitForExit(), 0) << failure();
    EXPECT_TRUE(Contains(line.received(), "return \x1b[1;31;40mto \x1b[1;33;40mEmber BBS")) << failure();
    ASSERT_EQ(sysop.waitForExit(), 0) << sysop.screenText();
    // The last screen stays, and under it how the call ended.
    EXPECT_GT(RowShowing(sysop, "Now Returning to BBS"), 0) << sysop.screenText();
    // Looked for in the raw output, since on the screen a row break could fall inside a sentence
    // this long.
    EXPECT_TRUE(Contains(sysop.output(), "the call on node 3 (process " + std::to_string(door.pid()) +
                                             ") has ended: the sysop sent the caller back to the BBS."))
        << Visible(sysop.output());
}

TEST_F(AttachedCall, AltDRunsTheShellOnTheAttachedTerminalAndExitComesBack) {
    startCall();
    PtyTerminal sysop;
    // A plain sh with a fixed prompt gives the test a text to wait for. ENV is removed because an
    // interactive sh reads the file it names, which could change that prompt.
    attach(sysop, "--attach", {{"SHELL", "/bin/sh"}, {"PS1", "sysop-shell$ "}, {"ENV", std::nullopt}});
    ASSERT_TRUE(WaitForTitlePrompt(sysop));
    ASSERT_TRUE(DropToShell(sysop, "sysop-shell$")) << sysop.screenText();
    EXPECT_EQ(sysop.rowTrimmed(1), "                     Type EXIT to return to Norvika Door") << sysop.screenText();

    // The shell is the attached terminal's: it started where the client runs, not in the door.
    sysop.send("pwd\r");
    ASSERT_TRUE(sysop.waitFor([&] { return RowShowing(sysop, sysop.directory().path().string()) > 0; }))
        << sysop.screenText();
    EXPECT_FALSE(door.ended());

    sysop.send("exit\r");
    // Both parts are awaited together, as the message and the status bar on row 25 may arrive one
    // after the other.
    ASSERT_TRUE(sysop.waitFor([&] {
        return Contains(sysop.screenText(), "Sysop has returned from DOS") && Contains(sysop.row(25), "[F2]=User's Stats");
    })) << sysop.screenText();
    // The shell's output is gone from the screen, so the door's screen was drawn again in full and
    // not just continued below it.
    EXPECT_EQ(RowShowing(sysop, sysop.directory().path().string()), 0) << "not drawn anew:\n" << sysop.screenText();
    EXPECT_TRUE(Contains(sysop.row(24), "Jane Caller")) << sysop.screenText();
    EXPECT_TRUE(waitForCaller("Sysop has returned from DOS, You may now continue...")) << failure();
    line.send("\r");
    EXPECT_TRUE(sysop.waitForText(kMainMenuPrompt)) << sysop.screenText();
}

// The terminal's title, and the row under the frame of a taller terminal, say where it is attached
// and how to leave; the door's 25 rows are as they are, and both go when the client lets go.
TEST_F(AttachedCall, TheTerminalSaysWhichCallItShowsAndHowToLeave) {
    startCall();
    struct Case {
        std::string command;
        std::string caption;
    } cases[] = {
        {"--attach", "Norvika Door, node 3: Jane Caller. Ctrl+] detaches"},
        {"--watch", "Norvika Door, node 3: Jane Caller (watching). Ctrl+] detaches"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> doorsRows;
        // The order matters: the 25-row terminal fills doorsRows, and the 30-row one is compared
        // with it. On the taller terminal row 26 holds the caption and rows 27 to 30 stay empty.
        for (int rows : {25, 30}) {
            // One at a time: a second console would be refused.
            PtyTerminal terminal(rows, 80);
            attach(terminal, c.command);
            ASSERT_TRUE(WaitForTitlePrompt(terminal)) << c.command;
            // ESC ] 2 ; text BEL is the sequence that sets a terminal's title.
            EXPECT_TRUE(Contains(terminal.output(), "\x1b]2;" + c.caption + "\x07")) << Visible(terminal.output());
            if (rows == 25) {
                for (int row = 1; row <= 25; ++row) doorsRows.push_back(terminal.row(row));
            } else {
                EXPECT_TRUE(terminal.waitFor([&] { return terminal.rowTrimmed(26) == c.caption; }))
                    << c.command << ": " << terminal.rowTrimmed(26);
                for (int row = 1; row <= 25; ++row)
                    EXPECT_EQ(terminal.row(row), doorsRows[row - 1]) << c.command << " row " << row;
                for (int row = 27; row <= 30; ++row) EXPECT_EQ(terminal.rowTrimmed(row), "") << c.command << " row " << row;
            }
            terminal.send(kDetach);
            EXPECT_EQ(terminal.waitForExit(), 0) << c.command;
            // The sysop's own title back from xterm's stack of titles, and the row under the frame free.
            std::string said = terminal.output();
            EXPECT_NE(said.rfind("\x1b[23;0t"), std::string::npos) << Visible(said);
            // ESC [ 23;0t takes the saved title back from the stack. It has to come after the last
            // title that was set, or the terminal would be left with the door's.
            EXPECT_GT(said.rfind("\x1b[23;0t"), said.rfind("\x1b]2;")) << Visible(said);
            if (rows > 25) {
                EXPECT_FALSE(Contains(terminal.row(26), "Ctrl+]")) << terminal.row(26);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Detaching, attaching again, one console at a time, views.

TEST_F(AttachedCall, DetachingLeavesTheCallRunningAndANewAttachSeesItAsItStands) {
    startCall();
    {
        // The block ends the first terminal's life before the second one is started, so the new
        // attach meets no trace of it.
        PtyTerminal sysop;
        attach(sysop);
        ASSERT_TRUE(WaitForTitlePrompt(sysop));
        std::size_t before = line.received().size();
        sysop.send(kDetach);
        ASSERT_EQ(sysop.waitForExit(), 0) << sysop.screenText();
        EXPECT_TRUE(Contains(sysop.output(), "detached from node 3")) << Visible(sysop.output());
        EXPECT_FALSE(door.ended());
        // The condition never holds, so this reads the line for the full 200 ms. Bytes sent to the
        // caller a little late are then counted as well.
        door.waitFor([] { return false; }, 200ms);
        EXPECT_EQ(line.received().size(), before) << "the caller saw the console go:\n" << failure();
    }
    // The screen changes while no console is attached. The next one must show the menu, not the
    // title that the first console saw last.
    line.send("\r");
    ASSERT_TRUE(waitForCaller(kMainMenuPrompt)) << failure();

    PtyTerminal again;
    attach(again);
    EXPECT_TRUE(again.waitForText(kMainMenuPrompt)) << again.screenText();
}

TEST_F(AttachedCall, ASecondAttachIsRefusedAndTheFirstStaysTheConsole) {
    startCall();
    PtyTerminal sysop;
    attach(sysop);
    ASSERT_TRUE(WaitForTitlePrompt(sysop));

    PtyTerminal second;
    attach(second);
    EXPECT_EQ(second.waitForExit(), 1) << second.screenText();
    EXPECT_TRUE(Contains(second.output(), "refuses: a console is attached already")) << Visible(second.output());

    // The statistics need a key that the door obeys, so this shows that the first console kept
    // control and not merely its picture.
    EXPECT_TRUE(ShowStatistics(sysop)) << failure();
}

TEST_F(AttachedCall, WatchersSeeTheScreenAndTheirKeysDoNothing) {
    startCall();
    PtyTerminal first;
    PtyTerminal second;
    attach(first, "--watch");
    attach(second, "--watch");
    ASSERT_TRUE(WaitForTitlePrompt(first));
    ASSERT_TRUE(WaitForTitlePrompt(second));
    // A console may attach beside them.
    PtyTerminal sysop;
    attach(sysop);
    ASSERT_TRUE(WaitForTitlePrompt(sysop));

    // Each of the three special keys would show if it worked: F10 ends the call, while F2 and
    // Alt+D send the caller a message. The menu that is awaited next comes from the caller's own
    // Enter.
    first.send(kF10 + kF2 + kAltD + "\r");
    line.send("\r");
    ASSERT_TRUE(first.waitForText(kMainMenuPrompt)) << first.screenText();
    EXPECT_TRUE(second.waitForText(kMainMenuPrompt)) << second.screenText();
    EXPECT_FALSE(Contains(line.received(), "Sysop has")) << failure();
    EXPECT_FALSE(Contains(line.received(), "Please wait while the sysop")) << failure();
    EXPECT_FALSE(door.ended());

    first.send(kDetach);
    EXPECT_EQ(first.waitForExit(), 0) << first.screenText();
    // One view leaving must not take the other with it.
    EXPECT_FALSE(second.ended());
}

// ---------------------------------------------------------------------------------------------
// How the call ends with a console attached, and the socket going with the door.

TEST_F(AttachedCall, ACallerWhoHangsUpEndsTheCallAndTheClientSaysSo) {
    startCall();
    PtyTerminal sysop;
    attach(sysop);
    ASSERT_TRUE(WaitForTitlePrompt(sysop));
    line.hangUp();
    ASSERT_EQ(door.waitForExit(), 0) << failure();
    ASSERT_EQ(sysop.waitForExit(), 0) << sysop.screenText();
    // The farewell screen names the board the caller came from, taken from the configuration, and
    // the client still shows it after it has ended.
    EXPECT_TRUE(Contains(sysop.screenText(), "Carrier Dropped - Returning to Ember BBS")) << sysop.screenText();
    EXPECT_TRUE(Contains(sysop.output(), "has ended: the caller hung up.")) << Visible(sysop.output());
}

// One way for a call to end. The act is done while a console is attached, and "told" is the reason
// that console prints, without the full stop, which the test adds.
struct CallEnding {
    std::string name;
    std::function<void(CallerLine&, StdioDoor&)> act;
    std::string told;
};

// GoogleTest finds this by the type's namespace and prints the name for the parameter; otherwise
// it would print the object's bytes.
void PrintTo(const CallEnding& ending, std::ostream* out) { *out << ending.name; }

class EndingWithAConsoleAttached : public AttachedCall, public testing::WithParamInterface<CallEnding> {};

TEST_P(EndingWithAConsoleAttached, IsToldToTheConsoleWhichExitsWithStatusZero) {
    startCall();
    PtyTerminal sysop;
    attach(sysop);
    ASSERT_TRUE(WaitForTitlePrompt(sysop));
    GetParam().act(line, door);
    // The door leaves with status 0 here even when SIGTERM ended it: it catches the signal and
    // closes the call in order, which is how the console gets to hear the reason.
    ASSERT_EQ(door.waitForExit(), 0) << failure();
    ASSERT_EQ(sysop.waitForExit(), 0) << sysop.screenText();
    EXPECT_TRUE(Contains(sysop.output(), "has ended: " + GetParam().told + ".")) << Visible(sysop.output());
}

INSTANTIATE_TEST_SUITE_P(
    AttachedCall, EndingWithAConsoleAttached,
    testing::Values(CallEnding{"CallerQuits", [](CallerLine& line, StdioDoor&) { line.send("\rq\r"); },
                               "the caller quit through the main menu"},
                    CallEnding{"HostSendsSigterm", [](CallerLine&, StdioDoor& door) { door.signal(SIGTERM); },
                               "the BBS host ended the call"}),
    [](const testing::TestParamInfo<CallEnding>& info) { return info.param.name; });

class ConsoleThatGoesAway : public AttachedCall, public testing::WithParamInterface<int> {};

// Its terminal hung up (SIGHUP) or the program killed: the call goes on, and the next console
// is let in at once.
TEST_P(ConsoleThatGoesAway, LeavesTheCallRunning) {
    startCall();
    {
        PtyTerminal sysop;
        attach(sysop);
        ASSERT_TRUE(WaitForTitlePrompt(sysop));
        sysop.signal(GetParam());
        // The status is not looked at, as it differs between the two signals; that the process is
        // gone is all that counts.
        sysop.waitForExit();
        ASSERT_TRUE(sysop.ended());
    }
    line.send("\r");
    ASSERT_TRUE(waitForCaller(kMainMenuPrompt)) << failure();
    PtyTerminal next;
    attach(next);
    // The next console is let in without a pause, so the door has noticed by then that the old one
    // is gone and freed its place.
    EXPECT_TRUE(next.waitForText(kMainMenuPrompt)) << next.screenText();
    EXPECT_FALSE(door.ended());
}

INSTANTIATE_TEST_SUITE_P(AttachedCall, ConsoleThatGoesAway, testing::Values(SIGHUP, SIGKILL),
                         [](const testing::TestParamInfo<int>& info) {
                             // Any signal other than SIGHUP gets the second name, so a third value
                             // in the list would need a name of its own, since names must differ.
                             return std::string(info.param == SIGHUP ? "TerminalHangsUp" : "ProgramKilled");
                         });

// A local call that a script starts without a terminal: the attached console is its keyboard.
TEST_F(AttachedCall, ALocalCallWithoutATerminalIsPlayedFromAnAttachedConsole) {
    // Started directly and not through startCall, since a local call has no DOOR.SYS. Its node is
    // 0, so socketPath(), which names node 3, does not fit here.
    door.start({"LOCAL"}, withRunDirectory());
    std::string socket = runDirectory + "/node0-" + std::to_string(door.pid());
    ASSERT_TRUE(door.waitFor([&] { return fs::exists(socket); })) << failure();
    EXPECT_TRUE(Contains(listCalls(), "Sysop")) << "a local call is the sysop's";
    PtyTerminal sysop;
    attach(sysop);
    ASSERT_TRUE(WaitForTitlePrompt(sysop));
    EXPECT_TRUE(Answer(sysop, "\r", kMainMenuPrompt));
    sysop.send("q\r");
    ASSERT_EQ(door.waitForExit(), 0) << failure();
    EXPECT_EQ(sysop.waitForExit(), 0);
    EXPECT_TRUE(door.directory().exists("NORVIKA.BBS"));
    // The door runs on the line's stdio here too, so an empty line shows that a local call writes
    // its screens to the console alone.
    EXPECT_TRUE(line.received().empty()) << "a local call sent the line " << Visible(line.received());
}

// The same idea as CallEnding, without a text to expect, because no console is attached here.
struct DoorEnding {
    std::string name;
    std::function<void(CallerLine&, StdioDoor&)> act;
};

void PrintTo(const DoorEnding& ending, std::ostream* out) { *out << ending.name; }

class SocketOfAnEndingDoor : public AttachedCall, public testing::WithParamInterface<DoorEnding> {};

TEST_P(SocketOfAnEndingDoor, GoesWithTheDoor) {
    startCall();
    GetParam().act(line, door);
    // The status is ignored: after SIGSEGV or SIGABRT it is not that of an orderly end, and the
    // test asks only what is left in the directory.
    door.waitForExit();
    ASSERT_TRUE(door.ended());
    // The message reads the directory's first entry, which exists only when the check fails.
    // GoogleTest evaluates it just in that case, so an empty directory is never dereferenced.
    EXPECT_TRUE(fs::is_empty(runDirectory)) << "left behind: " << fs::directory_iterator(runDirectory)->path();
}

INSTANTIATE_TEST_SUITE_P(
    AttachedCall, SocketOfAnEndingDoor,
    testing::Values(DoorEnding{"CallerHangsUp", [](CallerLine& line, StdioDoor&) { line.hangUp(); }},
                    DoorEnding{"Sigterm", [](CallerLine&, StdioDoor& door) { door.signal(SIGTERM); }},
                    DoorEnding{"Segfault", [](CallerLine&, StdioDoor& door) { door.signal(SIGSEGV); }},
                    DoorEnding{"Abort", [](CallerLine&, StdioDoor& door) { door.signal(SIGABRT); }}),
    [](const testing::TestParamInfo<DoorEnding>& info) { return info.param.name; });

// Killed outright, and not yet reaped by its host: the process is still there (a zombie) and so is
// its socket, but nobody listens on it any more.
TEST_F(AttachedCall, ADoorKilledOutrightEndsTheAttachmentWithoutAGoodbye) {
    startCall();
    PtyTerminal sysop;
    attach(sysop);
    ASSERT_TRUE(WaitForTitlePrompt(sysop));
    door.signal(SIGKILL);
    EXPECT_EQ(sysop.waitForExit(), 1) << sysop.screenText();
    // Signal 0 delivers nothing and only asks whether the process exists. A zombie still counts,
    // so door.waitForExit() must not be called before this point, as it would reap the door.
    EXPECT_EQ(kill(door.pid(), 0), 0) << "the door was reaped before the client had looked";
    EXPECT_TRUE(fs::exists(socketPath()));
    EXPECT_TRUE(Contains(sysop.output(), "the call on node 3 (process " + std::to_string(door.pid()) +
                                             ") ended without a goodbye"))
        << Visible(sysop.output());
    // The client has to tell a dead door from one that only let it go, even though the process id
    // still exists.
    EXPECT_FALSE(Contains(sysop.output(), "the call goes on")) << Visible(sysop.output());
}

TEST_F(AttachedCall, TheSocketOfAKilledDoorIsCleanedByTheNextClient) {
    startCall();
    door.signal(SIGKILL);
    // Reaps the door, so its process id is gone as well. SIGKILL leaves the door no moment to
    // remove its socket, and the next client that lists the calls does it.
    door.waitForExit();
    ASSERT_TRUE(fs::exists(socketPath()));
    EXPECT_TRUE(Contains(listCalls(), "No call is running that you may attach to."));
    EXPECT_FALSE(fs::exists(socketPath()));
}

// ---------------------------------------------------------------------------------------------
// Who may attach, and what reaches them.

struct RunDirectoryCase {
    std::string name;
    // Changes a directory that the test has created, before the door starts, into one that the
    // door must refuse.
    std::function<void(const std::string& path)> make;
    int listingStatus;  // what --nodes gives afterwards
    std::string listingSays;
};

void PrintTo(const RunDirectoryCase& c, std::ostream* out) { *out << c.name; }

class RefusedRunDirectory : public AttachedCall, public testing::WithParamInterface<RunDirectoryCase> {};

// The door refuses a run directory it cannot call its own: the call goes on without a console
// to attach, and no socket is made there.
TEST_P(RefusedRunDirectory, IsNotUsedAndTheCallGoesOn) {
    // Giving a directory to another user takes root; the case with open permissions runs for
    // anyone.
    if (geteuid() != 0 && GetParam().name == "AnotherUsers") GTEST_SKIP() << "needs root to make it";
    fs::create_directory(runDirectory);
    GetParam().make(runDirectory);
    // The wait for the socket is switched off, since in a refused directory it never appears and
    // startCall would fail.
    startCall(false);
    line.send("\r");
    ASSERT_TRUE(waitForCaller(kMainMenuPrompt)) << failure();
    EXPECT_TRUE(fs::is_empty(runDirectory));

    PtyTerminal lister;
    lister.alsoRead(line);
    lister.start({"--nodes"}, withRunDirectory());
    // The client applies the same rule as the door and fails with a reason, where an empty listing
    // would look as if no call were running.
    EXPECT_EQ(lister.waitForExit(), GetParam().listingStatus);
    EXPECT_TRUE(Contains(lister.output(), GetParam().listingSays)) << Visible(lister.output());
}

INSTANTIATE_TEST_SUITE_P(
    AttachedCall, RefusedRunDirectory,
    testing::Values(RunDirectoryCase{"OthersMayEnter", [](const std::string& path) { chmod(path.c_str(), 0755); }, 1,
                                     "use a run directory that others may enter"},
                    // Root's --nodes trusts no directory of another user's either.
                    RunDirectoryCase{"AnotherUsers",
                                     [](const std::string& path) {
                                         chmod(path.c_str(), 0700);
                                         if (chown(path.c_str(), kNobody, kNobody) != 0) ADD_FAILURE() << "chown";
                                     },
                                     1, "use a run directory of another user"}),
    [](const testing::TestParamInfo<RunDirectoryCase>& info) { return info.param.name; });

TEST_F(AttachedCall, AClientOfAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "a second user needs a test run as root";
    // Hides the fixture's door within this test. startCall still starts the fixture's, and this
    // copy is the program that the other user runs as a client.
    DoorCopy door(kNobody);
    if (!door.runnable()) GTEST_SKIP() << door.why();
    startCall();
    // The other user must be able to pass through to the run directory. With 0711 they may enter
    // but not list, so the refusal comes from the client's check of the owner and not from a path
    // it cannot reach.
    chmod(scratch.path().c_str(), 0711);
    // The client refuses a run directory that is not its user's: whoever listens there is not its door.
    PtyTerminal stranger;
    chmod(stranger.directory().path().c_str(), 0755);
    stranger.alsoRead(line);
    stranger.start({"--attach"}, withRunDirectory(), kUtf8Locale, kNobody, door.path());
    EXPECT_EQ(stranger.waitForExit(), 1) << stranger.screenText();
    EXPECT_TRUE(Contains(stranger.output(), "use a run directory of another user")) << Visible(stranger.output());

    // The door refuses the other user even where the directory lets the connection through.
    chmod(runDirectory.c_str(), 0711);
    // Connecting to a Unix socket needs write permission on it. With the directory and the socket
    // both opened up, only the door's own check of the user is left to refuse.
    chmod(socketPath().c_str(), 0777);
    // Asking for the status is refused like attaching and watching, because the status carries the
    // caller's name.
    for (int mode : {kAttach, kWatch, kQuery}) {
        std::optional<std::string> answer = ConnectAsUser(socketPath(), kNobody, mode);
        // No value means that the connection failed, which would prove nothing about the door. The
        // next check keeps front() from reading an empty answer.
        ASSERT_TRUE(answer) << "no connection as uid " << kNobody;
        ASSERT_FALSE(answer->empty());
        EXPECT_EQ(answer->front(), char(kRefused)) << Visible(*answer);
        EXPECT_TRUE(Contains(*answer, "only root may attach to it or watch it")) << Visible(*answer);
        EXPECT_FALSE(Contains(*answer, "Jane Caller")) << "the refused user learnt of the call";
    }
    line.send("\r");
    EXPECT_TRUE(waitForCaller(kMainMenuPrompt)) << failure();
}

// What a door that is no door of the sysop's says first: the call, its screen, and at once a
// shell that nobody asked for.
std::string UnbiddenShell(pid_t pid) {
    return DoorFrame(kStatus, StatusOfCall(pid, "Fake Caller")) + DoorFrame(kScreen, ScreenShowing("A fake call")) +
           DoorFrame(kRunShell, "");
}

// A shell that leaves a mark when it runs.
std::string MarkingShell(const TemporaryDirectory& where) {
    std::string shell = (where.path() / "marking-shell").string();
    where.write("marking-shell", "#!/bin/sh\ntouch " + (where.path() / "shell-ran").string() + "\n");
    // Without the execute bit the shell could not start, and a missing mark would prove nothing.
    chmod(shell.c_str(), 0755);
    return shell;
}

struct StrangerSetUp {
    std::string name;
    bool theirRunDirectory;  // else the run directory is root's and only the listener theirs
};

void PrintTo(const StrangerSetUp& c, std::ostream* out) { *out << c.name; }

class RootsClientBesideAStranger : public AttachedCall, public testing::WithParamInterface<StrangerSetUp> {};

// Another user got to make root's run directory first (a fresh /tmp), or listens in it: root's
// client sends them nothing, lists nothing and runs no shell.
TEST_P(RootsClientBesideAStranger, TrustsNeitherTheirRunDirectoryNorTheirListener) {
    if (geteuid() != 0) GTEST_SKIP() << "another user needs a test run as root";
    chmod(scratch.path().c_str(), 0711);
    fs::path shared = scratch.path() / "tmp";
    fs::create_directory(shared);
    // The mode of /tmp: anyone may create entries, and the sticky bit keeps them from removing
    // those of others.
    chmod(shared.c_str(), 01777);
    std::string directory = (shared / "norvika-door-0").string();
    // In the other case the directory is left for the stranger to create, and so it becomes
    // theirs.
    if (!GetParam().theirRunDirectory) {
        // Root's own, open only while the stranger binds in it.
        fs::create_directory(directory);
        chmod(directory.c_str(), 0777);
    }
    FakeDoor stranger({directory, kNobody, UnbiddenShell(1)});
    ASSERT_TRUE(stranger.listening());
    // Closed to others again before the client looks, so its permissions are in order in both
    // cases and only the owner of the directory or of the listener is left to object to.
    chmod(directory.c_str(), 0700);
    struct stat info {};
    ASSERT_EQ(stat(directory.c_str(), &info), 0);
    // Checks the scene itself: if the directory had the wrong owner, the refusals below would come
    // for another reason.
    ASSERT_EQ(info.st_uid, GetParam().theirRunDirectory ? kNobody : 0u);

    PtyTerminal lister;
    lister.alsoRead(stranger);
    lister.start({"--nodes"}, {{"NORVIKA_RUN_DIR", directory}});
    // Kept for later, since the two cases differ: a run directory of another user is an error with
    // status 1, while a listener of theirs in root's own directory is passed over and the listing
    // ends with 0.
    std::optional<int> listed = lister.waitForExit();
    EXPECT_FALSE(Contains(lister.output(), "Fake Caller")) << Visible(lister.output());

    TemporaryDirectory tools;
    PtyTerminal sysop;
    sysop.alsoRead(stranger);
    sysop.start({"--attach"}, {{"NORVIKA_RUN_DIR", directory}, {"SHELL", MarkingShell(tools)}});
    EXPECT_EQ(sysop.waitForExit(), 1) << sysop.screenText();
    // Gives a late message or a late shell 200 ms to show itself before the test states that there
    // was none.
    WaitUntil({&stranger}, [] { return false; }, 200ms);
    EXPECT_FALSE(tools.exists("shell-ran"));
    EXPECT_EQ(stranger.heard(), "") << "root's client spoke to another user's program";
    if (GetParam().theirRunDirectory) {
        EXPECT_EQ(listed, 1);
        // A directory with the wrong owner is turned down before anything in it is contacted. In
        // the other case the client may connect, but must not send a byte.
        EXPECT_EQ(stranger.connections(), 0);
        for (const std::string& said : {lister.output(), sysop.output()})
            EXPECT_TRUE(Contains(said, "use a run directory of another user " + directory)) << Visible(said);
    } else {
        EXPECT_EQ(listed, 0);
        for (const std::string& said : {lister.output(), sysop.output()})
            EXPECT_TRUE(Contains(said, "trust a program of another user listening at " + stranger.socketPath()))
                << Visible(said);
    }
}

INSTANTIATE_TEST_SUITE_P(AttachedCall, RootsClientBesideAStranger,
                         testing::Values(StrangerSetUp{"TheirRunDirectory", true},
                                         StrangerSetUp{"TheirListenerInRootsRunDirectory", false}),
                         [](const testing::TestParamInfo<StrangerSetUp>& info) { return info.param.name; });

// A shell runs only after the sysop pressed Alt+D at this terminal; asked for out of turn it ends
// the attachment, and a view never runs one.
TEST_F(AttachedCall, AShellThatTheSysopDidNotAskForIsNeverRun) {
    fs::create_directory(runDirectory);
    chmod(runDirectory.c_str(), 0700);
    // Hides the fixture's door. This one belongs to the same user, sits in a private directory and
    // gives a live process id, so the client has no reason to refuse it before the request for a
    // shell.
    FakeDoor door({runDirectory, std::nullopt, UnbiddenShell(getpid())});
    ASSERT_TRUE(door.listening());
    TemporaryDirectory tools;
    // Attaching and watching end alike: with status 1, the same reason and no mark from the shell.
    for (const std::string command : {"--attach", "--watch"}) {
        PtyTerminal sysop;
        sysop.alsoRead(door);
        sysop.start({command}, withRunDirectory({{"SHELL", MarkingShell(tools)}}));
        EXPECT_EQ(sysop.waitForExit(), 1) << command << "\n" << sysop.screenText();
        EXPECT_TRUE(Contains(sysop.output(), "asked this terminal to run a shell that nobody asked for"))
            << command << ": " << Visible(sysop.output());
        EXPECT_FALSE(tools.exists("shell-ran")) << command;
    }
}

TEST_F(AttachedCall, ThePasswordNeverGoesOverTheSocket) {
    const std::string password = "Qx7Swordfish";
    DoorSysCall call;
    call.password = password;
    startCall(true, call);
    ConsoleSocketClient sysop(socketPath());
    ASSERT_TRUE(sysop.connected());
    sysop.hello(kAttach);
    // Searches the rows rebuilt from the messages, since the text need not lie in one piece in the
    // raw bytes. The caller's line is read along, so the door is not held up.
    auto rowsHold = [&](const std::string& text) {
        return WaitUntil({&line, &sysop}, [&] {
            for (const std::string& row : sysop.screenRows())
                if (Contains(row, text)) return true;
            return false;
        });
    };
    ASSERT_TRUE(rowsHold("to continue")) << Visible(sysop.received());
    // F2, as the statistics that follow show. That display is one place where the door brings the
    // caller's details to the console.
    sysop.pressTrapped(0, 2);
    ASSERT_TRUE(rowsHold("Displaying user statistics for Jane Caller")) << Visible(sysop.received());
    sysop.sendMessage(kKey, "x");
    ASSERT_TRUE(rowsHold("has sucessfully resumed")) << Visible(sysop.received());
    ConsoleSocketClient query(socketPath());
    query.hello(kQuery);
    // A query gets its answer and is then closed by the door, so the close marks the point where
    // all of it has arrived.
    ASSERT_TRUE(WaitUntil({&line, &query}, [&] { return query.closedByDoor(); }));
    ASSERT_TRUE(query.last(kStatus));
    EXPECT_TRUE(Contains(query.last(kStatus)->body, "Jane Caller"));

    // Everything received is searched, not just what is visible. The waits above make sure that
    // the screens and the status had really been sent by then.
    EXPECT_FALSE(Contains(sysop.received(), password));
    EXPECT_FALSE(Contains(query.received(), password));
}

// ---------------------------------------------------------------------------------------------
// Clients that misbehave: neither stalls nor ends the call.

TEST_F(AttachedCall, AClientThatStopsReadingNeverStallsTheCallAndIsLetGo) {
    startCall();
    ConsoleSocketClient stuck(socketPath());
    ASSERT_TRUE(stuck.connected());
    stuck.hello(kAttach);
    stuck.stopReading();
    // And a view whose program is stopped, as a frozen terminal stops it.
    PtyTerminal frozen;
    attach(frozen, "--watch");
    ASSERT_TRUE(WaitForTitlePrompt(frozen));
    frozen.signal(SIGSTOP);

    // Whether the console is free again and the view gone: no console attached (byte 12 of the
    // status), no view (bytes 17 and 18).
    auto letGo = [&] {
        ConsoleSocketClient query(socketPath());
        query.hello(kQuery);
        WaitUntil({&line, &query}, [&] { return query.closedByDoor(); });
        auto status = query.last(kStatus);
        return status && status->body.size() > 18 && status->body[12] == 0 && status->body[17] == 0 &&
               status->body[18] == 0;
    };

    // Enter at the title, then answers the main menu does not know, a key at a time: the echo and
    // the menu drawn again are two screens more that the client does not take, each time. How many
    // screens fill the sockets depends on how the door's sends fall (a busy machine sends fewer,
    // larger ones), so the screens go on until both have stalled and been let go.
    line.send("\r");
    bool free = false;
    for (int menus = 1; menus <= 600 && !free; ++menus) {
        ASSERT_TRUE(door.waitFor([&] { return Count(line.received(), kMainMenuPrompt) == menus; }))
            << "menu " << menus << "\n" << failure();
        std::size_t before = line.received().size();
        line.send("x");
        ASSERT_TRUE(waitForCaller("x", before)) << failure();
        line.send("\r");
        if (menus >= 40 && menus % 20 == 0) free = letGo();
    }

    // Once they have stalled for a while the console is free again, and the view gone.
    if (!free) free = WaitUntil({&line}, letGo);
    EXPECT_TRUE(free) << "the stalled console or view is still attached";
    EXPECT_FALSE(door.ended());

    // The view, going on, reads what was sent before it was let go, and then says so.
    frozen.signal(SIGCONT);
    EXPECT_EQ(frozen.waitForExit(), 1);
    const std::string& said = frozen.output();
    EXPECT_TRUE(Contains(said, "let this terminal go, as it took too long to read; the call goes on"))
        << Visible(said.substr(said.size() - std::min<std::size_t>(400, said.size())));
}

struct Garbage {
    std::string name;
    // Sent exactly as they are, zero bytes included.
    std::string bytes;
};

void PrintTo(const Garbage& garbage, std::ostream* out) { *out << garbage.name; }

// A message is a type byte, a length in two bytes with the high one first, and the body. Here the
// body is 6 long: the four letters, a byte of 1 and the mode.
std::string Hello(int mode) { return std::string{char(kHello), 0, 6} + "NVDC" + char(1) + char(mode); }

class ClientSendingGarbage : public AttachedCall, public testing::WithParamInterface<Garbage> {};

TEST_P(ClientSendingGarbage, IsDroppedAndTheCallGoesOn) {
    startCall();
    ConsoleSocketClient client(socketPath());
    ASSERT_TRUE(client.connected());
    client.sendBytes(GetParam().bytes);
    // The door has to close the connection itself. In the case with the length 0xFFFF no body
    // follows, so it must decide by the length alone and not wait for the rest.
    EXPECT_TRUE(WaitUntil({&line, &client}, [&] { return client.closedByDoor(); })) << Visible(client.received());
    line.send("\r");
    EXPECT_TRUE(waitForCaller(kMainMenuPrompt)) << failure();
    EXPECT_FALSE(door.ended());
}

// The first two cases fail at the hello; the others begin with a valid one, so it is the message
// after it that gets the client dropped. The explicit lengths matter where a literal holds a zero
// byte: without the 3, "\xff\x00\x10" would be cut to one byte.
INSTANTIATE_TEST_SUITE_P(
    AttachedCall, ClientSendingGarbage,
    testing::Values(Garbage{"NoHello", std::string("\xff\x00\x10", 3) + "0123456789abcdef"},
                    Garbage{"AnotherProgramsHello", std::string{char(kHello), 0, 5} + "HELLO"},
                    Garbage{"TooLong", Hello(kAttach) + std::string("\x02\xff\xff", 3)},
                    Garbage{"KeyThatIsNoKey", Hello(kAttach) + std::string{char(kKey), 0, 3} + "abc"},
                    Garbage{"UnknownSpecialKey", Hello(kAttach) + std::string{char(kTrappedKey), 0, 2, 9, 'd'}},
                    Garbage{"WatcherPressingF10", Hello(kWatch) + std::string{char(kTrappedKey), 0, 2, 0, 10}},
                    Garbage{"DoorsOwnMessage", Hello(kAttach) + std::string{char(kScreen), 0, 0}}),
    [](const testing::TestParamInfo<Garbage>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
