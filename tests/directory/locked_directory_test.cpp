// NORVIKA.DAT locked by another program (a backup script, a node gone astray): every step of the
// directory waits for the lock in the door's short turns, goes on once it comes, ends with the call
// when the caller or the host ends it, and gives up after 30 seconds with error 70.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "directory_fixtures.h"

namespace {

using directory_testing::ForeignLock;

using directory_testing::Board;
using directory_testing::NumberedBoard;
using testing_support::CallResult;
using testing_support::DoorHarness;

// A step of the directory: the keys that reach it from the title, and what it has done once it
// had the lock.
struct DirectoryStep {
    const char* name;
    std::string keys;
    std::function<bool(const DoorHarness&)> done;
};

bool Shows(const DoorHarness& h, const std::string& text) { return h.screenText().find(text) != std::string::npos; }

const Board kAdded{"Harbor Lights", "212-555-0147", "2400", "Mara", "OPUS", "24 HRS", "New"};

std::vector<DirectoryStep> Steps() {
    return {
        {"listing", "\rv\r", [](const DoorHarness& h) { return h.row(1).rfind("BBS: Board 1", 0) == 0; }},
        {"search by name", "\rs\rb\r", [](const DoorHarness& h) { return Shows(h, "ENTER STRING TO SEARCH FOR:"); }},
        {"search by type", "\rs\rt\rWILD\r", [](const DoorHarness& h) { return Shows(h, "BBS: Board 1"); }},
        {"add", "\r" + directory_testing::AddDialogueKeys(kAdded),
         [](const DoorHarness& h) { return directory_testing::RecordsIn(h.directory).size() == 2; }},
        {"quit", "\rq\r", [](const DoorHarness& h) { return h.directory.exists("NORVIKA.BBS"); }},
    };
}

enum class Ending { LockLetGo, CarrierDrops, HostEnds, SysopSendsBack, ThirtySecondsPass };

struct EndingCase {
    const char* name;
    Ending ending;
};

constexpr EndingCase kEndings[] = {
    {"the lock is let go", Ending::LockLetGo},
    {"the carrier drops", Ending::CarrierDrops},
    {"the host asks the door to end", Ending::HostEnds},
    {"the sysop presses F10", Ending::SysopSendsBack},
    {"the lock stays past 30 seconds", Ending::ThirtySecondsPass},
};

TEST(LockedDirectory, EveryStepWaitsInShortTurnsUntilTheLockComesTheCallEndsOrThirtySecondsPass) {
    for (const DirectoryStep& step : Steps()) {
        for (const EndingCase& c : kEndings) {
            SCOPED_TRACE(std::string(step.name) + ", " + c.name);
            DoorHarness h;
            directory_testing::WriteDirectory(h.directory, {NumberedBoard(1)});
            std::string commandTail = h.remoteCall();
            ForeignLock lock("NORVIKA.DAT");
            ASSERT_TRUE(lock.held());
            bool stillWaitingAtThirty = false;
            int turnMs = 0;
            // The first turn of the wait, with the lock held: the clock moves on by `seconds`.
            auto firstTurn = [&](long seconds) {
                return [&h, &turnMs, seconds] {
                    turnMs = h.waiter.lastTimeoutMs;
                    h.clock.advance(seconds);
                };
            };
            h.keys(step.keys);
            switch (c.ending) {
            case Ending::LockLetGo: h.then(firstTurn(1)).then([&] { lock.letGo(); }); break;
            case Ending::CarrierDrops: h.then(firstTurn(1)).hangUp(); break;
            case Ending::HostEnds: h.then(firstTurn(1)).then([&] { h.waiter.termination = true; }); break;
            case Ending::SysopSendsBack: h.then(firstTurn(1)).press(platform::SpecialKey::Function(10)); break;
            case Ending::ThirtySecondsPass:
                // On the clock of the door: 30 seconds are still waited, the 31st is too many.
                h.then(firstTurn(30)).then([&] {
                    stillWaitingAtThirty = true;
                    h.clock.advance(1);
                });
                break;
            }
            CallResult result = h.run(commandTail);

            EXPECT_GT(turnMs, 0);
            EXPECT_LE(turnMs, 200) << "a turn of the wait is short";
            switch (c.ending) {
            case Ending::LockLetGo:
                EXPECT_TRUE(step.done(h)) << h.screenText();
                EXPECT_FALSE(h.directory.exists("door.ERR"));
                break;
            case Ending::CarrierDrops:
            case Ending::HostEnds:
                EXPECT_EQ(result, c.ending == Ending::CarrierDrops ? core::CallEnding::CarrierLost
                                                                   : core::CallEnding::EndRequested);
                EXPECT_FALSE(step.done(h)) << h.screenText();
                EXPECT_EQ(Shows(h, "Carrier Dropped - Returning to Home Board"), c.ending == Ending::CarrierDrops)
                    << h.screenText();
                EXPECT_FALSE(h.directory.exists("door.ERR"));
                break;
            case Ending::SysopSendsBack:
                EXPECT_EQ(result, core::CallEnding::SentBack);
                EXPECT_FALSE(step.done(h)) << h.screenText();
                EXPECT_TRUE(Shows(h, "Sysop has requested that you return to Home Board")) << h.screenText();
                EXPECT_FALSE(h.directory.exists("door.ERR"));
                break;
            case Ending::ThirtySecondsPass:
                EXPECT_TRUE(stillWaitingAtThirty);
                EXPECT_EQ(result, core::CallEnding::RunTimeError);
                EXPECT_FALSE(step.done(h)) << h.screenText();
                EXPECT_TRUE(Shows(h, "Permission denied")) << h.screenText();
                EXPECT_EQ(h.directory.read("door.ERR"), "Norvika Door ERROR 70 at line 9 on 03-14-1991 at 12:00:31\r\n");
                break;
            }
        }
    }
}

}  // namespace
