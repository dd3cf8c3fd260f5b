// What each host's door script of examples/ hands the door, checked with a door that only notes its
// command line and environment: the node's configuration file (its name, the drop file, the layout),
// --test passed on, and the variables the door needs, set by the script itself where the host gives
// an empty environment.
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
    std::vector<std::string> arguments;  // after --test; {DROP}: a drop file's path
    std::string hostVariable;            // the script's setting for the host's own folder
    std::string configuration;           // the node's configuration file the script writes
    std::string dropFile;                // line 4 of it: {HOST} the host's folder, {DROP} the given path
    std::string layout;                  // line 5 of it
    bool caller437;  // the host converts code page 437 itself: NORVIKA_CALLER_CHARSET never reaches the door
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
    Environment environment = {{"NORVIKA_DIR", door.path().string()},
                               {"NORVIKA_DOOR", (tools / "door").string()},
                               {"NORVIKA_CALLER_CHARSET", "utf-8"}};
    if (!setUp.hostVariable.empty()) environment[setUp.hostVariable] = host.path().string();
    std::string configuration = (door / setUp.configuration).string();

    for (bool test : {true, false}) {
        SCOPED_TRACE(test ? "with --test" : "for a call");
        std::vector<std::string> arguments;
        if (test) arguments.push_back("--test");
        for (const std::string& argument : setUp.arguments) arguments.push_back(argument == "{DROP}" ? drop : argument);
        ASSERT_EQ(RunScript(HostFile(setUp.host, setUp.script), arguments, environment, host.path()), 0);
        EXPECT_EQ(door.read("arguments"), (test ? "--test\n" : "") + configuration + "\n");
        std::string written = ReadWholeFile(configuration);
        EXPECT_EQ(LineOf(written, 1), "The Home Board");
        EXPECT_EQ(LineOf(written, 4), Filled(setUp.dropFile, host.path().string(), drop));
        EXPECT_EQ(LineOf(written, 5), setUp.layout);
        EXPECT_EQ(LineOf(written, 6), (door / "norvika.txt").string());
        EXPECT_EQ(LineOf(written, 7), (door / "norvika.ans").string());

        auto variables = Variables(door.read("environment"));
        for (const char* name : {"PATH", "HOME", "LANG"}) EXPECT_FALSE(variables[name].empty()) << name;
        EXPECT_EQ(variables["NORVIKA_RUN_DIR"], (door / "run").string());
        EXPECT_EQ(variables.count("NORVIKA_CALLER_CHARSET"), setUp.caller437 ? 0u : 1u);
        auto equals = setUp.lineVariable.find('=');
        EXPECT_EQ(variables[setUp.lineVariable.substr(0, equals)], setUp.lineVariable.substr(equals + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, HostScript,
    testing::Values(
        HostScriptCase{"wwiv", "wwiv", "norvika.sh", {"1", "{DROP}"}, "", "wwiv-node1.cfg", "{DROP}", "DOORSYS", false,
                       "NORVIKA_COM1=stdio"},
        HostScriptCase{"synchronet", "synchronet", "norvika.sh", {"1", "{DROP}"}, "", "synchronet-node1.cfg", "{DROP}",
                       "DOOR32", true, "NORVIKA_COM1=stdio"},
        HostScriptCase{"enigma", "enigma", "norvika.sh", {"1", "{DROP}"}, "", "enigma-node1.cfg", "{DROP}", "DOORSYS",
                       true, "NORVIKA_COM1=stdio"},
        HostScriptCase{"mystic", "mystic", "norvika.sh", {"1"}, "MYSTIC_DIR", "mystic-node1.cfg",
                       "{HOST}/temp1/door32.sys", "DOOR32", false, "NORVIKA_CONSOLE=none"},
        HostScriptCase{"talisman", "talisman", "norvika.sh", {"1", "5"}, "TALISMAN_DIR", "talisman-node1.cfg",
                       "{HOST}/node1/door32.sys", "DOOR32", false, "NORVIKA_CONSOLE=none"},
        HostScriptCase{"magicka", "magicka", "norvika.sh", {"1", "5"}, "MAGICKA_DIR", "magicka-node1.cfg",
                       "{HOST}/node1/door.sys", "DOORSYS", false, "NORVIKA_COM1=stdio"},
        HostScriptCase{"magicka_socket", "magicka", "norvika-socket.sh", {"1", "5"}, "MAGICKA_DIR", "magicka-node1.cfg",
                       "{HOST}/node1/door32.sys", "DOOR32", false, "NORVIKA_CONSOLE=none"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
