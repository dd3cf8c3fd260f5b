#pragma once
// A whole door built around the scripted platform, run in a temporary directory of its own.
#include <filesystem>
#include <optional>
#include <string>

#include "core/door.h"
#include "support/scripted_platform.h"
#include "support/temporary_directory.h"

namespace testing_support {

// The eight lines of a configuration file, as a test needs them.
struct Configuration {
    std::string returnTo = "Home Board";
    std::string dropFile = "DOOR.SYS";
    std::string hostType = "GAP";
    std::string plainBulletin = "NORVIKA.BBS";
    std::string ansiBulletin = "NORVIKA.SCR";
    std::string lockedSpeed = "NONE";
};

class DoorHarness {
public:
    DoorHarness();

    // Script steps, applied one at a time whenever the door waits.
    DoorHarness& keys(const std::string& text);      // console keys, one byte each
    DoorHarness& key(const std::string& bytes);      // one key, such as "\0H" for an arrow
    DoorHarness& callerSends(const std::string& bytes);
    DoorHarness& advance(long seconds);
    DoorHarness& press(platform::SpecialKey key);    // a special key, as ScriptedConsole::press
    DoorHarness& hangUp();
    DoorHarness& then(Step step);

    // Runs the door; the exit status, or nothing when the script ran out while it waited.
    std::optional<int> run(const std::string& commandTail = "LOCAL");

    // A door set up as start-up leaves it, without the title screen, for driving single routines.
    void startLocal(const std::string& minutes = "999");
    void startRemote(bool graphics, const std::string& minutes = "999");
    // Runs one routine of the door: the exit status if the call ended in it, -1 when the script ran
    // out while it waited, -2 when it returned.
    template <typename Routine>
    int call(Routine routine) {
        try {
            routine(door);
            return -2;
        } catch (const core::CallEnded& ended) {
            return core::ExitStatusFor(ended.reason);
        } catch (const ScriptExhausted&) {
            return -1;
        }
    }

    // The 80 x 25 screen as the door last drew it.
    std::string row(int r) const { return door.screen.rowText(r); }
    std::string rowTrimmed(int r) const;
    // Every row, trimmed, joined by newlines: for searching the screen.
    std::string screenText() const;
    // Everything the caller has been sent.
    const std::string& callerBytes() const { return lines.record->sent; }
    // Writes "door.cfg" with CR LF line ends and returns its name, the door's command tail.
    std::string writeConfiguration(const Configuration& configuration = {});
    // A remote call: a configuration file and a DOOR.SYS drop file in the directory.
    std::string remoteCall(const std::string& graphics = "GR", const std::string& minutes = "30",
                           const std::string& lockedSpeed = "NONE");

    CurrentTemporaryDirectory directory;
    ScriptedConsole console;
    ScriptedClock clock;
    ScriptedLineOpener lines;
    ScriptedShell shell;
    ScriptedWaiter waiter;
    ScriptedSystemLog log;
    platform::Platform machine;
    core::Door door;
};

}  // namespace testing_support
