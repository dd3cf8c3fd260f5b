// A drop file that holds its data back: a pipe whose writer never writes, or the door's own
// terminal where nobody types. SIGTERM or SIGHUP while the door waits for it ends the door within
// a second with status 0 and nothing logged, as at any other point; a pipe without a writer is no
// wait at all, just a drop file with nothing in it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "e2e/call_files.h"
#include "e2e/caller_line.h"
#include "e2e/pty_terminal.h"
#include "e2e/stdio_door.h"
#include "e2e/temporary_directory.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

struct SignalCase {
    const char* name;
    int number;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

const auto kSignals = testing::Values(SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGHUP", SIGHUP});

// Waits until the door has the drop file open (it is then reading it), sends the signal and checks
// how the door ends.
template <typename Door>
void ExpectTheSignalEndsTheDoor(Door& door, const std::filesystem::path& dropFile, int signal) {
    ASSERT_TRUE(door.waitFor([&] { return door.holdsOpen(dropFile) || door.ended(); }) && !door.ended())
        << "the door never opened " << dropFile << "; door.ERR: " << door.directory().read("door.ERR");
    EXPECT_FALSE(door.waitFor([&] { return door.ended(); }, 200ms)) << "the door did not wait for the drop file";
    auto signalledAt = std::chrono::steady_clock::now();
    door.signal(signal);
    ASSERT_EQ(door.waitForExit(), 0) << "door.ERR: " << door.directory().read("door.ERR");
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(*door.endedAt() - signalledAt);
    EXPECT_LT(took, kPromptly) << "the door ended " << took.count() << " ms after the signal";
    EXPECT_FALSE(door.directory().exists("door.ERR")) << door.directory().read("door.ERR");
}

// A pipe for the drop file, in the host's directory.
std::filesystem::path MakePipe(const TemporaryDirectory& host) {
    std::filesystem::path pipe = host / "door.sys";
    if (mkfifo(pipe.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo " << pipe;
    return pipe;
}

class SilentPipe : public testing::TestWithParam<SignalCase> {
protected:
    ~SilentPipe() override {
        if (writer >= 0) close(writer);
    }

    CallerLine line;
    TemporaryDirectory host;
    StdioDoor door{line};
    int writer = -1;
};

TEST_P(SilentPipe, ASignalWhileTheDoorWaitsForTheDropFileEndsTheCall) {
    std::filesystem::path pipe = MakePipe(host);
    // A writer that holds the pipe open and never writes.
    writer = open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    host.write("door.cfg", ConfigurationFile("WWIV BBS", pipe.string()));
    door.start({(host / "door.cfg").string()}, {{"NORVIKA_COM1", "stdio"}});
    ExpectTheSignalEndsTheDoor(door, pipe, GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(StartUpFiles, SilentPipe, kSignals);

class SilentTerminal : public testing::TestWithParam<SignalCase> {
protected:
    CallerLine line;
    TemporaryDirectory host;
    PtyTerminal door;
};

// The door's controlling terminal is the sysop's, a pty of the test's own, where nobody types.
TEST_P(SilentTerminal, ASignalWhileTheDoorWaitsForTheDropFileEndsTheCall) {
    door.alsoRead(line);
    host.write("door.cfg", ConfigurationFile("WWIV BBS", "/dev/tty"));
    door.start({(host / "door.cfg").string()}, {{"NORVIKA_COM1", line.devicePath()}});
    ExpectTheSignalEndsTheDoor(door, "/dev/tty", GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(StartUpFiles, SilentTerminal, kSignals);

// The door's exit status and door.ERR after a drop file with nothing in it, and how long it took.
struct Ending {
    std::optional<int> status;
    std::string log;
    std::chrono::milliseconds took;
};

Ending RunWithDropFile(const std::function<std::filesystem::path(const TemporaryDirectory&)>& makeDropFile) {
    CallerLine line;
    TemporaryDirectory host;
    StdioDoor door{line};
    host.write("door.cfg", ConfigurationFile("WWIV BBS", makeDropFile(host).string()));
    auto startedAt = std::chrono::steady_clock::now();
    door.start({(host / "door.cfg").string()}, {{"NORVIKA_COM1", "stdio"}});
    std::optional<int> status = door.waitForExit();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        door.endedAt().value_or(std::chrono::steady_clock::now()) - startedAt);
    std::string log = door.directory().read("door.ERR");
    // The date and time of the line are left out.
    return Ending{status, log.substr(0, log.find(" on ")), took};
}

TEST(StartUpFiles, APipeWithoutAWriterIsReadAtOnceAsAnEmptyDropFile) {
    Ending empty = RunWithDropFile([](const TemporaryDirectory& host) {
        host.write("door.sys", "");
        return host / "door.sys";
    });
    Ending pipe = RunWithDropFile(MakePipe);
    ASSERT_TRUE(empty.status.has_value());
    EXPECT_EQ(pipe.status, empty.status);
    EXPECT_EQ(pipe.log, empty.log);
    EXPECT_LT(pipe.took, kPromptly);
}

}  // namespace
}  // namespace e2e
