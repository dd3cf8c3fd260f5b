// The set-ups of examples/ as each host runs them: the host's door script started the host's way
// (executed directly, or through /bin/sh -c, or from ENiGMA's menu entry, with the environment the
// host gives), with the drop file as that host writes it and the caller's line as that host gives
// it, through the title, the main menu and Q. The package check runs these with the scripts and the
// door of the package.
#include <termios.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/call_files.h"
#include "e2e/caller_line.h"
#include "e2e/caller_title_screen.h"
#include "e2e/host_scripts.h"
#include "e2e/socket_host.h"
#include "e2e/stdio_door.h"
#include "e2e/telnet_caller.h"
#include "e2e/temporary_directory.h"

namespace e2e {
namespace {

const std::string kTitleEnd = " to continue <--\r\n";
const std::string kMainMenuPrompt = "     Enter Choice >>>";
const std::string kFarewell = "Now Returning to BBS";

bool Contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// How a host starts its door command.
enum class Launch {
    Direct,        // the command executed with its arguments (WWIV, Synchronet, Mystic, Talisman)
    ThroughShell,  // /bin/sh -c "COMMAND ARGUMENTS" (Magicka)
    EnigmaMenu,    // the command and arguments of the menu entry, filled in (ENiGMA)
};

struct Command {
    std::string program;
    std::vector<std::string> arguments;
};

// The command a host runs for a call on node 1, its drop file at `dropPath`.
Command HostCommand(Launch launch, const std::string& host, const std::string& script,
                    const std::vector<std::string>& arguments, const std::string& dropPath) {
    std::vector<std::string> filled;
    for (const std::string& argument : arguments) filled.push_back(argument == "{DROP}" ? dropPath : argument);
    std::string path = HostFile(host, script);
    if (launch == Launch::Direct) return {path, filled};
    if (launch == Launch::ThroughShell) {
        std::string line = path;
        for (const std::string& argument : filled) line += " " + argument;
        return {"/bin/sh", {"-c", line}};
    }
    EnigmaDoorEntry entry = ReadEnigmaDoorEntry(ReadWholeFile(HostFile(host, "menu.hjson")), "doorNorvika");
    EXPECT_TRUE(entry.reachedFromDoorsMenu) << "no command of the doors menu leads to doorNorvika";
    EXPECT_EQ(std::filesystem::path(entry.command).filename(), script) << entry.command;
    return {path, FilledInAsEnigmaDoes(entry.arguments, "1", dropPath)};
}

struct StdioHost {
    const char* name;
    std::string script;
    std::string dropFile;   // as the host writes it
    std::string dropPath;   // where, below the host's own folder
    std::string hostVariable;  // the script's setting for the host's own folder, if it has one
    Launch launch;
    std::vector<std::string> arguments;  // {DROP}: the drop file's path
    bool emptyEnvironment;  // the host gives the door nothing but the entry's own variables
    bool strippedInput;     // the host's pty strips the 8th bit of input (istrip) until the door sets raw mode
};

void PrintTo(const StdioHost& host, std::ostream* out) { *out << host.name; }

class StdioHostSetUp : public testing::TestWithParam<StdioHost> {};

TEST_P(StdioHostSetUp, ServesTheCallerOnStandardInputAndOutput) {
    const StdioHost& setUp = GetParam();
    CallerLine line;
    TemporaryDirectory host;
    StdioDoor door{line};
    std::filesystem::create_directories((host / setUp.dropPath).parent_path());
    host.write(setUp.dropPath, setUp.dropFile);
    if (setUp.strippedInput) {
        termios modes = line.modes();
        modes.c_iflag |= ISTRIP;
        ASSERT_EQ(tcsetattr(line.deviceDescriptor(), TCSANOW, &modes), 0);
    }
    Environment environment = {{"NORVIKA_DIR", door.directory().path().string()}, {"NORVIKA_DOOR", DoorUnderTest()}};
    if (!setUp.hostVariable.empty()) environment[setUp.hostVariable] = host.path().string();
    Command command = HostCommand(setUp.launch, setUp.name, setUp.script, setUp.arguments, (host / setUp.dropPath).string());
    door.start(command.arguments, environment, command.program,
               setUp.emptyEnvironment ? Inheritance::Nothing : Inheritance::TestsOwn);
    auto shows = [&](const std::string& text) {
        return door.waitFor([&] { return Contains(line.received(), text) || door.ended(); }) && !door.ended();
    };
    ASSERT_TRUE(shows(kTitleEnd)) << door.report();
    EXPECT_TRUE(IsCallerTitleScreen(line.received(), true));
    EXPECT_EQ(line.modes().c_iflag & ISTRIP, 0u) << "the door reads the caller's bytes with their 8th bit stripped";
    if (setUp.launch != Launch::ThroughShell) {
        auto variables = ProcessEnvironment(door.pid());
        for (const char* name : {"PATH", "HOME", "LANG"})
            EXPECT_FALSE(variables[name].empty()) << "the door has no " << name;
    }
    line.send("\r");
    ASSERT_TRUE(shows(kMainMenuPrompt)) << door.report();
    line.send("Q\r");
    ASSERT_TRUE(door.waitFor([&] { return Contains(line.received(), kFarewell) || door.ended(); })) << door.report();
    EXPECT_EQ(door.waitForExit(), 0) << door.report();
    EXPECT_TRUE(door.directory().exists("norvika.txt"));
    EXPECT_TRUE(door.directory().exists("norvika.ans"));
    if (setUp.strippedInput) {
        EXPECT_NE(line.modes().c_iflag & ISTRIP, 0u) << "the host's modes were not put back";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, StdioHostSetUp,
    testing::Values(
        // WWIV 5.9, a STDIO chain "norvika.sh %N %R": DOOR.SYS with LF line ends and COM1 without a colon.
        StdioHost{"wwiv", "norvika.sh", SharedDropFile("wwiv/door.sys"), "e/1/temp/door.sys", "", Launch::Direct,
                  {"1", "{DROP}"}, false, false},
        // Synchronet, Standard I/O, "norvika.sh %# %f": its pty cooked, with istrip.
        StdioHost{"synchronet", "norvika.sh", SharedDropFile("synchronet/door32.sys"), "node1/DOOR32.SYS", "",
                  Launch::Direct, {"1", "{DROP}"}, false, true},
        // ENiGMA, the abracadabra entry of menu.hjson, io stdio, the environment of an env block alone.
        StdioHost{"enigma", "norvika.sh", SharedDropFile("enigma/door32.sys"), "drop/node1/door32.sys", "",
                  Launch::EnigmaMenu, {}, true, false},
        // Magicka, stdio = true: the command executed itself (execvp) as "COMMAND NODE SOCKET",
        // node1/door.sys off its folder.
        StdioHost{"magicka", "norvika.sh", DoorSysFile(DoorSysCall{}), "node1/door.sys", "MAGICKA_DIR",
                  Launch::Direct, {"1", "7"}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ENiGMA converts the door's code page 437 for a UTF-8 terminal itself: the door must not convert as
// well, even where an env block still asks for UTF-8.
TEST(EnigmaHostSetUp, TheDoorLeavesTheConversionToEnigma) {
    CallerLine line;
    TemporaryDirectory host;
    StdioDoor door{line};
    std::filesystem::create_directories(host / "node1");
    host.write("node1/door32.sys", SharedDropFile("enigma/door32.sys"));
    Command command = HostCommand(Launch::EnigmaMenu, "enigma", "norvika.sh", {}, (host / "node1/door32.sys").string());
    door.start(command.arguments,
               {{"NORVIKA_DIR", door.directory().path().string()},
                {"NORVIKA_DOOR", DoorUnderTest()},
                {"NORVIKA_CALLER_CHARSET", "utf-8"}},
               command.program, Inheritance::Nothing);
    ASSERT_TRUE(door.waitFor([&] { return Contains(line.received(), kTitleEnd) || door.ended(); })) << door.report();
    EXPECT_TRUE(Contains(line.received(), std::string(12, ' ') + "\xc4\xc4")) << door.report();  // the rule, ─
    EXPECT_FALSE(Contains(line.received(), "\xe2\x94\x80"));
    line.hangUp();
    EXPECT_EQ(door.waitForExit(), 0);
}

// Step 4 of the guide, before the first call: `SCRIPT --test NODE` as the sysop types it, the host's
// folder as the script's setting names it, and no drop file written yet. The script names the file
// where its host writes it, and --test says it is not written yet and checks the rest.
struct FirstCheck {
    const char* name;
    std::string host;
    std::string script;
    std::string hostVariable;
    std::string dropPath;  // where the host writes node 1's drop file, below its folder
};

void PrintTo(const FirstCheck& check, std::ostream* out) { *out << check.name; }

class BeforeTheFirstCall : public testing::TestWithParam<FirstCheck> {};

TEST_P(BeforeTheFirstCall, TestNodeChecksTheRestOfTheSetUpWithoutTheDropFile) {
    const FirstCheck& check = GetParam();
    CallerLine line;
    TemporaryDirectory host;
    StdioDoor door{line};
    door.start({"--test", "1"},
               {{"NORVIKA_DIR", door.directory().path().string()},
                {"NORVIKA_DOOR", DoorUnderTest()},
                {check.hostVariable, host.path().string()}},
               HostFile(check.host, check.script), Inheritance::Nothing);
    EXPECT_EQ(door.waitForExit(), 0) << door.report();
    std::string shown = line.received();
    EXPECT_TRUE(Contains(shown, "not written yet")) << shown;
    EXPECT_TRUE(Contains(shown, (host / check.dropPath).string())) << shown;
    EXPECT_FALSE(Contains(shown, "FAIL")) << shown;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, BeforeTheFirstCall,
    testing::Values(FirstCheck{"wwiv", "wwiv", "norvika.sh", "WWIV_DIR", "e/1/temp/door.sys"},
                    FirstCheck{"synchronet", "synchronet", "norvika.sh", "SBBS_DIR", "node1/DOOR32.SYS"},
                    FirstCheck{"enigma", "enigma", "norvika.sh", "ENIGMA_DIR", "drop/node1/door32.sys"},
                    FirstCheck{"magicka", "magicka", "norvika.sh", "MAGICKA_DIR", "node1/door.sys"},
                    FirstCheck{"magicka_socket", "magicka", "norvika-socket.sh", "MAGICKA_DIR", "node1/door32.sys"},
                    FirstCheck{"mystic", "mystic", "norvika.sh", "MYSTIC_DIR", "temp1/door32.sys"},
                    FirstCheck{"talisman", "talisman", "norvika.sh", "TALISMAN_DIR", "node1/door32.sys"}),
    [](const auto& info) { return std::string(info.param.name); });

// Synchronet and ENiGMA convert the door's code page 437 for a UTF-8 terminal but hand on what the
// caller types as it is: a UTF-8 caller's "Café Zürich", as those hosts passed it on, is stored and
// echoed as code page 437 (82 for é, 81 for ü) under their scripts.
struct TranslatingHost {
    const char* name;
    std::string dropFile;  // as the host writes it
    Launch launch;
    std::vector<std::string> arguments;
};

void PrintTo(const TranslatingHost& host, std::ostream* out) { *out << host.name; }

class Utf8Typing : public testing::TestWithParam<TranslatingHost> {};

TEST_P(Utf8Typing, IsStoredAndEchoedAsTheCodePage437CharactersItHas) {
    const TranslatingHost& setUp = GetParam();
    CallerLine line;
    TemporaryDirectory host;
    StdioDoor door{line};
    host.write("door32.sys", SharedDropFile(setUp.dropFile));
    Command command = HostCommand(setUp.launch, setUp.name, "norvika.sh", setUp.arguments, (host / "door32.sys").string());
    door.start(command.arguments, {{"NORVIKA_DIR", door.directory().path().string()}, {"NORVIKA_DOOR", DoorUnderTest()}},
               command.program, Inheritance::Nothing);
    auto answer = [&](const std::string& keys, const std::string& next) {
        std::size_t from = line.received().size();
        line.send(keys);
        return door.waitFor([&] { return line.received().find(next, from) != std::string::npos || door.ended(); }) &&
               !door.ended();
    };
    ASSERT_TRUE(door.waitFor([&] { return Contains(line.received(), kTitleEnd) || door.ended(); })) << door.report();
    ASSERT_TRUE(answer("\r", kMainMenuPrompt)) << door.report();
    ASSERT_TRUE(answer("A\r", "(Y/N)")) << door.report();
    ASSERT_TRUE(answer("Y\r", "BBS NAME: [")) << door.report();
    std::size_t echoFrom = line.received().size();
    ASSERT_TRUE(answer("Caf\xc3\xa9 Z\xc3\xbcrich\r", "PHONE NUMBER:")) << door.report();
    std::string echoed = line.received().substr(echoFrom);
    EXPECT_TRUE(Contains(echoed, "Caf\x82 Z\x81rich")) << Visible(echoed);
    EXPECT_FALSE(Contains(echoed, "\xc3")) << Visible(echoed);
    ASSERT_TRUE(answer("313-555-0100\r", "MAX BAUD RATE:")) << door.report();
    ASSERT_TRUE(answer("2400\r", "SYSOP NAME:")) << door.report();
    ASSERT_TRUE(answer("Ann Sysop\r", "BBS TYPE:")) << door.report();
    ASSERT_TRUE(answer("WILDCAT\r", "HOURS:")) << door.report();
    ASSERT_TRUE(answer("24 HRS\r", "NOTES:")) << door.report();
    ASSERT_TRUE(answer("\r", "(Y/n)")) << door.report();
    ASSERT_TRUE(answer("Y\r", kMainMenuPrompt)) << door.report();
    std::string stored = door.directory().read("NORVIKA.DAT");
    EXPECT_TRUE(Contains(stored, "Caf\x82 Z\x81rich")) << Visible(stored);
    EXPECT_FALSE(Contains(stored, "\xc3")) << Visible(stored);
    line.hangUp();
    EXPECT_EQ(door.waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, Utf8Typing,
    testing::Values(TranslatingHost{"synchronet", "synchronet/door32.sys", Launch::Direct, {"1", "{DROP}"}},
                    TranslatingHost{"enigma", "enigma/door32.sys", Launch::EnigmaMenu, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// {dropFile} gives the drop file's name alone: the script says what to give instead.
TEST(EnigmaHostSetUp, ADropFileNameWithoutItsPathIsRefusedSayingWhatToGive) {
    CallerLine line;
    StdioDoor door{line};
    door.start({"1", "door32.sys"}, {{"NORVIKA_DIR", door.directory().path().string()}, {"NORVIKA_DOOR", DoorUnderTest()}},
               HostFile("enigma", "norvika.sh"), Inheritance::Nothing);
    EXPECT_EQ(door.waitForExit(), 1);
    EXPECT_TRUE(Contains(door.errorOutput(), "{dropFilePath}")) << door.errorOutput();
}

struct SocketHostCase {
    const char* name;
    std::string script;
    std::string dropFixture;        // door32.sys as the host writes it; empty: as the format gives it
    std::string dropDirectory;      // where the host writes door32.sys, below its own directory
    std::string directoryVariable;  // the script's setting for the host's directory
    Launch launch;
    bool socketArgument;  // the host passes the socket as the command's second argument
};

void PrintTo(const SocketHostCase& host, std::ostream* out) { *out << host.name; }

class SocketHostSetUp : public testing::TestWithParam<SocketHostCase> {};

TEST_P(SocketHostSetUp, ServesTheTelnetCallerOnTheSocketItHandsOver) {
    const SocketHostCase& setUp = GetParam();
    SocketHost host;
    TelnetCaller caller(host.port());
    host.acceptCaller();
    std::string handle = std::to_string(host.callerDescriptor());
    std::filesystem::create_directories(host.files() / setUp.dropDirectory);
    Door32Call call;
    call.handle = handle;
    host.files().write(setUp.dropDirectory + "/door32.sys",
                       setUp.dropFixture.empty() ? Door32SysFile(call)
                                                 : WithLine(SharedDropFile(setUp.dropFixture), 2, handle));
    std::vector<std::string> arguments = {"1"};
    if (setUp.socketArgument) arguments.push_back(handle);
    Command command = HostCommand(setUp.launch, setUp.name, setUp.script, arguments, "");
    host.startProgram(command.program, command.arguments,
                      {{"NORVIKA_DIR", host.directory().path().string()},
                       {"NORVIKA_DOOR", DoorUnderTest()},
                       {setUp.directoryVariable, host.files().path().string()}});
    auto shows = [&](const std::string& text) {
        return host.waitFor(caller, [&] { return Contains(caller.received(), text) || host.ended(); }) && !host.ended();
    };
    auto failure = [&] {
        return Visible(caller.received()) + "\n" + host.errorOutput() + host.directory().read("door.ERR");
    };
    ASSERT_TRUE(shows(kTitleEnd)) << failure();
    // These hosts hand the socket over untouched, so the script has the door ask the caller's
    // terminal for its character set first; a caller that never answers gets code page 437 once
    // the wait is over, the question rubbed out.
    const std::string probe = "\r\xe2\x94\x80\x1b[6n\r       \r";
    ASSERT_TRUE(caller.received().starts_with(probe)) << failure();
    EXPECT_TRUE(IsCallerTitleScreen(caller.received().substr(probe.size()), true));
    // (The shell a host runs its command through may stay, holding what the host gave it.)
    if (setUp.launch != Launch::ThroughShell) {
        EXPECT_FALSE(host.doorHolds(host.listeningDescriptor()));
    }
    caller.send(std::string("\r") + telnet::kNul);
    ASSERT_TRUE(shows(kMainMenuPrompt)) << failure();
    caller.send("Q\r\n");
    ASSERT_TRUE(host.waitFor(caller, [&] { return Contains(caller.received(), kFarewell) || host.ended(); }))
        << failure();
    EXPECT_EQ(host.waitForExit(caller), 0) << failure();
    EXPECT_TRUE(host.directory().exists("norvika.txt"));
    EXPECT_TRUE(host.directory().exists("norvika.ans"));
}

INSTANTIATE_TEST_SUITE_P(
    Examples, SocketHostSetUp,
    testing::Values(
        SocketHostCase{"mystic", "norvika.sh", "mystic/door32.sys", "temp1", "MYSTIC_DIR", Launch::Direct, false},
        SocketHostCase{"talisman", "norvika.sh", "talisman/door32.sys", "node1", "TALISMAN_DIR", Launch::Direct, true},
        // Magicka, stdio = false: /bin/sh -c "COMMAND NODE SOCKET", standard input /dev/null.
        SocketHostCase{"magicka", "norvika-socket.sh", "", "node1", "MAGICKA_DIR", Launch::ThroughShell, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
