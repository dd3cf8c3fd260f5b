// What each host's door script of examples/ hands the door, checked with a door that only notes its
// command line and environment: the node's configuration file (its name, the drop file, the layout),
// --test passed on, with the drop file where the host writes it when none is given, and the
// variables the door needs, set by the script itself where the host gives an empty environment.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/call_files.h"
#include "e2e/door_process.h"
#include "e2e/host_scripts.h"
#include "e2e/temporary_directory.h"

namespace e2e {
namespace {

// A stand-in for the door: writes its arguments and its environment into the door's directory.
const std::string kRecordingDoor =
    "#!/bin/sh\n"
    "printf '%s\\n' \"$@\" > \"$NORVIKA_DIR/arguments\"\n"
    "env > \"$NORVIKA_DIR/environment\"\n";

struct HostScriptCase {
    const char* name;
    std::string host;
    std::string script;
    std::vector<std::string> arguments;  // as the host gives them for a call; {DROP}: a drop file's path
    std::string hostVariable;            // the script's setting for the host's own folder
    std::string configuration;           // the node's configuration file the script writes
    std::string hostsDropFile;           // where the host writes node 1's drop file, {HOST} its folder
    bool givenDropFile;                  // the host names its drop file in the arguments ({DROP})
    std::string layout;                  // line 5 of the configuration, for the host's own drop file
    std::string givenLayout;             // and for one named drop.sys
    std::string charset;                 // NORVIKA_CALLER_CHARSET as the door gets it where utf-8 was set
    std::string lineVariable;            // NORVIKA_COM1=stdio or NORVIKA_CONSOLE=none
};

void PrintTo(const HostScriptCase& host, std::ostream* out) { *out << host.name; }

std::string Filled(std::string text, const std::string& host, const std::string& drop) {
    for (auto [name, value] : std::map<std::string, std::string>{{"{HOST}", host}, {"{DROP}", drop}})
        if (auto at = text.find(name); at != std::string::npos) text.replace(at, name.size(), value);
    return text;
}

std::map<std::string, std::string> Variables(const std::string& envOutput) {
    std::map<std::string, std::string> variables;
    std::size_t start = 0;
    while (start < envOutput.size()) {
        std::size_t end = envOutput.find('\n', start);
        if (end == std::string::npos) end = envOutput.size();
        std::string entry = envOutput.substr(start, end - start);
        if (auto equals = entry.find('='); equals != std::string::npos)
            variables[entry.substr(0, equals)] = entry.substr(equals + 1);
        start = end + 1;
    }
    return variables;
}

// Runs the script with nothing but `environment`, standard input on /dev/null; its exit status.
std::optional<int> RunScript(const std::string& script, const std::vector<std::string>& arguments,
                             const Environment& environment, const std::filesystem::path& directory) {
    DoorCommand command(arguments, environment, directory, kPlainLocale, script, Inheritance::Nothing);
    DoorProcess process;
    pid_t pid = fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        setsid();
        int nothing = open("/dev/null", O_RDWR);
        if (nothing < 0 || dup2(nothing, STDIN_FILENO) < 0 || dup2(nothing, STDOUT_FILENO) < 0) _exit(127);
        command.execute();
    }
    process.adopt(pid);
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!process.ended() && std::chrono::steady_clock::now() < deadline) usleep(10000);
    return process.ended() ? process.status() : std::nullopt;
}

class HostScript : public testing::TestWithParam<HostScriptCase> {};

TEST_P(HostScript, WritesTheNodesConfigurationAndStartsTheDoorWithWhatItNeeds) {
    const HostScriptCase& setUp = GetParam();
    TemporaryDirectory door;
    TemporaryDirectory host;
    TemporaryDirectory tools;
    tools.write("door", kRecordingDoor);
    ASSERT_EQ(chmod((tools / "door").c_str(), 0755), 0);
    std::string drop = (host / "node1/drop.sys").string();
    std::string hostsDrop = Filled(setUp.hostsDropFile, host.path().string(), drop);
    Environment environment = {{"NORVIKA_DIR", door.path().string()},
                               {"NORVIKA_DOOR", (tools / "door").string()},
                               {"NORVIKA_CALLER_CHARSET", "utf-8"},
                               {setUp.hostVariable, host.path().string()}};
    std::string configuration = (door / setUp.configuration).string();
    std::vector<std::string> callArguments;
    for (const std::string& argument : setUp.arguments) callArguments.push_back(argument == "{DROP}" ? drop : argument);

    struct Run {
        const char* what;
        std::vector<std::string> arguments;
        std::string dropFile;  // line 4 of the configuration
    };
    auto layoutOf = [&](const std::string& dropFile) { return dropFile == drop ? setUp.givenLayout : setUp.layout; };
    std::vector<std::string> testCall = {"--test"};
    testCall.insert(testCall.end(), callArguments.begin(), callArguments.end());
    std::string callsDrop = setUp.givenDropFile ? drop : hostsDrop;
    for (const Run& run : {Run{"for a call", callArguments, callsDrop}, Run{"with --test and the call's arguments", testCall, callsDrop},
                           Run{"with --test NODE, before the first call", {"--test", "1"}, hostsDrop},
                           Run{"with --test NODE DROP-FILE", {"--test", "1", drop}, drop}}) {
        SCOPED_TRACE(run.what);
        bool test = run.arguments.front() == "--test";
        ASSERT_EQ(RunScript(HostFile(setUp.host, setUp.script), run.arguments, environment, host.path()), 0);
        EXPECT_EQ(door.read("arguments"), (test ? "--test\n" : "") + configuration + "\n");
        std::string written = ReadWholeFile(configuration);
        EXPECT_EQ(LineOf(written, 1), "The Home Board");
        EXPECT_EQ(LineOf(written, 4), run.dropFile);
        EXPECT_EQ(LineOf(written, 5), layoutOf(run.dropFile));
        EXPECT_EQ(LineOf(written, 6), (door / "norvika.txt").string());
        EXPECT_EQ(LineOf(written, 7), (door / "norvika.ans").string());

        auto variables = Variables(door.read("environment"));
        for (const char* name : {"PATH", "HOME", "LANG"}) EXPECT_FALSE(variables[name].empty()) << name;
        EXPECT_EQ(variables["NORVIKA_RUN_DIR"], (door / "run").string());
        EXPECT_EQ(variables["NORVIKA_CALLER_CHARSET"], setUp.charset);
        auto equals = setUp.lineVariable.find('=');
        EXPECT_EQ(variables[setUp.lineVariable.substr(0, equals)], setUp.lineVariable.substr(equals + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, HostScript,
    testing::Values(
        HostScriptCase{"wwiv", "wwiv", "norvika.sh", {"1", "{DROP}"}, "WWIV_DIR", "wwiv-node1.cfg",
                       "{HOST}/e/1/temp/door.sys", true, "DOORSYS", "DOORSYS", "utf-8", "NORVIKA_COM1=stdio"},
        HostScriptCase{"synchronet", "synchronet", "norvika.sh", {"1", "{DROP}"}, "SBBS_DIR", "synchronet-node1.cfg",
                       "{HOST}/node1/DOOR32.SYS", true, "DOOR32", "DOOR32", "utf-8-input", "NORVIKA_COM1=stdio"},
        HostScriptCase{"enigma", "enigma", "norvika.sh", {"1", "{DROP}"}, "ENIGMA_DIR", "enigma-node1.cfg",
                       "{HOST}/drop/node1/door32.sys", true, "DOOR32", "DOORSYS", "utf-8-input", "NORVIKA_COM1=stdio"},
        HostScriptCase{"mystic", "mystic", "norvika.sh", {"1"}, "MYSTIC_DIR", "mystic-node1.cfg",
                       "{HOST}/temp1/door32.sys", false, "DOOR32", "DOOR32", "auto", "NORVIKA_CONSOLE=none"},
        HostScriptCase{"talisman", "talisman", "norvika.sh", {"1", "5"}, "TALISMAN_DIR", "talisman-node1.cfg",
                       "{HOST}/node1/door32.sys", false, "DOOR32", "DOOR32", "auto", "NORVIKA_CONSOLE=none"},
        HostScriptCase{"magicka", "magicka", "norvika.sh", {"1", "5"}, "MAGICKA_DIR", "magicka-node1.cfg",
                       "{HOST}/node1/door.sys", false, "DOORSYS", "DOORSYS", "utf-8", "NORVIKA_COM1=stdio"},
        HostScriptCase{"magicka_socket", "magicka", "norvika-socket.sh", {"1", "5"}, "MAGICKA_DIR", "magicka-node1.cfg",
                       "{HOST}/node1/door32.sys", false, "DOOR32", "DOOR32", "auto", "NORVIKA_CONSOLE=none"}),
    [](const auto& info) { return std::string(info.param.name); });

// Synchronet and ENiGMA convert the door's output for a UTF-8 terminal but not what the caller types:
// their scripts ask for utf-8-input where nothing or utf-8 (which would convert the output twice) is
// set, and keep any other choice of the sysop's.
TEST(HostScript, SynchronetAndEnigmaTakeUtf8TypingUnlessTheSysopChoseOtherwise) {
    struct Case {
        std::optional<std::string> set;
        std::string given;
    };
    for (const char* host : {"synchronet", "enigma"}) {
        for (const Case& setting : {Case{std::nullopt, "utf-8-input"}, Case{"UTF-8", "utf-8-input"}, Case{"utf8", "utf-8-input"},
                                    Case{"cp437", "cp437"}, Case{"utf-8-input", "utf-8-input"}}) {
            SCOPED_TRACE(std::string(host) + ", NORVIKA_CALLER_CHARSET " + setting.set.value_or("unset"));
            TemporaryDirectory door;
            TemporaryDirectory tools;
            tools.write("door", kRecordingDoor);
            ASSERT_EQ(chmod((tools / "door").c_str(), 0755), 0);
            std::string drop = (door / "door32.sys").string();
            Environment environment = {{"NORVIKA_DIR", door.path().string()},
                                       {"NORVIKA_DOOR", (tools / "door").string()},
                                       {"NORVIKA_CALLER_CHARSET", setting.set}};
            ASSERT_EQ(RunScript(HostFile(host, "norvika.sh"), {"1", drop}, environment, door.path()), 0);
            EXPECT_EQ(Variables(door.read("environment"))["NORVIKA_CALLER_CHARSET"], setting.given);
        }
    }
}

}  // namespace
}  // namespace e2e
