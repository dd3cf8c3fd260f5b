// A caller asks for the listing while another program (a backup script) holds NORVIKA.DAT locked:
// the door waits for the lock, and the caller's hang-up, SIGHUP or SIGTERM ends the call within a
// second all the same, as at any other point, with nothing logged.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "e2e/call_files.h"
#include "e2e/caller_line.h"
#include "e2e/caller_title_screen.h"
#include "e2e/pty_terminal.h"
#include "e2e/stdio_door.h"
#include "e2e/sysop_steps.h"
#include "e2e/temporary_directory.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

enum class Ending { CallerHangsUp, Sighup, Sigterm };

struct EndingCase {
    const char* name;
    Ending ending;
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

// The lock another program holds, through an open of its own.
class ForeignLock {
public:
    explicit ForeignLock(const std::filesystem::path& path)
        : descriptor_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {}
    ~ForeignLock() {
        if (descriptor_ >= 0) close(descriptor_);
    }
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;
    bool take() { return descriptor_ >= 0 && flock(descriptor_, LOCK_EX) == 0; }

private:
    int descriptor_;
};

class LockedDirectory : public testing::TestWithParam<EndingCase> {
protected:
    void SetUp() override {
        host.write("door.sys", SharedDropFile("wwiv/door.sys"));
        host.write("door.cfg", ConfigurationFile("WWIV BBS", (host / "door.sys").string()));
        door.start({(host / "door.cfg").string()}, {{"NORVIKA_COM1", "stdio"}});
    }

    bool waitForReceived(const std::string& text) {
        return door.waitFor([&] { return line.received().find(text) != std::string::npos || door.ended(); }) &&
               !door.ended();
    }

    std::string failure() const { return door.report(); }

    CallerLine line;
    TemporaryDirectory host;
    StdioDoor door{line};
};

TEST_P(LockedDirectory, TheCallEndsWithinASecondWhileTheDoorWaitsForTheLock) {
    ASSERT_TRUE(waitForReceived(kCallerPromptEnd)) << failure();
    line.send("\r");
    ASSERT_TRUE(waitForReceived("Enter Choice >>>")) << failure();
    ForeignLock backup(door.directory() / "NORVIKA.DAT");
    ASSERT_TRUE(backup.take());
    line.send("V\r");
    // The door opens the file, then waits for its lock: that is where the call is to end.
    ASSERT_TRUE(door.waitFor([&] { return door.holdsOpen(door.directory() / "NORVIKA.DAT") || door.ended(); }) &&
                !door.ended())
        << failure();
    EXPECT_FALSE(door.waitFor([&] { return door.ended(); }, 200ms)) << failure();
    EXPECT_TRUE(EndsWith(line.received(), "V\r\n")) << "the listing came while the file was locked\n" << failure();

    auto endedAt = std::chrono::steady_clock::now();
    switch (GetParam().ending) {
    case Ending::CallerHangsUp: line.hangUp(); break;
    case Ending::Sighup: door.signal(SIGHUP); break;
    case Ending::Sigterm: door.signal(SIGTERM); break;
    }
    ASSERT_EQ(door.waitForExit(), 0) << failure();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(*door.endedAt() - endedAt);
    EXPECT_LT(took, kPromptly) << "the door ended " << took.count() << " ms after the call ended";
    EXPECT_FALSE(door.directory().exists("door.ERR")) << failure();
}

INSTANTIATE_TEST_SUITE_P(LockedDirectory, LockedDirectory,
                         testing::Values(EndingCase{"the caller hangs up", Ending::CallerHangsUp},
                                         EndingCase{"SIGHUP", Ending::Sighup},
                                         EndingCase{"SIGTERM", Ending::Sigterm}));

// The sysop watching at a terminal of their own sends the caller back while the door waits for
// the lock: the call ends at once, in order, as the sysop asked, and not when the lock comes.
TEST(LockedDirectoryAtTheConsole, TheSysopsReturnKeyEndsTheCallWithinASecond) {
    for (const auto& [name, key] : {std::pair{"F10", kF10}, std::pair{"Alt+X", kAltX}}) {
        SCOPED_TRACE(name);
        CallerLine line;
        TemporaryDirectory host;
        PtyTerminal door;
        door.alsoRead(line);
        host.write("DOOR.SYS", DoorSysFile({}));
        host.write("door.cfg", ConfigurationFile("Ember BBS", (host / "DOOR.SYS").string()));
        door.start({(host / "door.cfg").string()}, {{"NORVIKA_COM1", line.devicePath()}});
        auto received = [&](const std::string& text) {
            return door.waitFor([&] { return line.received().find(text) != std::string::npos || door.ended(); }) &&
                   !door.ended();
        };
        ASSERT_TRUE(received(kCallerPromptEnd)) << door.screenText();
        ASSERT_TRUE(WaitForTitlePrompt(door));
        line.send("\r");
        ASSERT_TRUE(received("Enter Choice >>>")) << door.screenText();
        ForeignLock backup(door.directory() / "NORVIKA.DAT");
        ASSERT_TRUE(backup.take());
        line.send("V\r");
        ASSERT_TRUE(door.waitFor([&] { return door.holdsOpen(door.directory() / "NORVIKA.DAT") || door.ended(); }) &&
                    !door.ended())
            << door.screenText();

        auto pressedAt = std::chrono::steady_clock::now();
        door.send(key);
        ASSERT_EQ(door.waitForExit(), 0) << door.screenText();
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(*door.endedAt() - pressedAt);
        // An ending in order gives the caller a second to read the goodbye.
        EXPECT_LT(took, kPromptly) << "the door ended " << took.count() << " ms after the key";
        EXPECT_GT(RowShowing(door, "Now Returning to BBS"), 0) << door.screenText();
        EXPECT_FALSE(door.directory().exists("door.ERR")) << door.screenText();
    }
}

}  // namespace
}  // namespace e2e
