#pragma once
// A whole door built around the scripted platform, run in a temporary directory of its own.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "core/door.h"
#include "support/scripted_platform.h"
#include "support/temporary_directory.h"

namespace testing_support {

// How a call, or one routine of it, came out in the harness: the call ended for a reason, the
// routine returned, or the script ran out while the door still waited.
struct CallResult {
    enum class How { Ended, Returned, StillWaiting };

    static CallResult Ended(core::CallEnding ending) { return {How::Ended, ending}; }
    static CallResult Returned() { return {How::Returned, {}}; }
    static CallResult StillWaiting() { return {How::StillWaiting, {}}; }

    bool ended() const { return how == How::Ended; }
    // The program's exit status for a call that ended.
    int exitStatus() const { return core::ExitStatusFor(ending); }
    friend bool operator==(const CallResult&, const CallResult&) = default;
    // A call that ended for this reason.
    friend bool operator==(const CallResult& result, core::CallEnding ending) {
        return result.ended() && result.ending == ending;
    }

    How how;
    core::CallEnding ending;
};

void PrintTo(const CallResult& result, std::ostream* out);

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

    // Runs the door from its command tail as the program does.
    CallResult run(const std::string& commandTail = "LOCAL");

    // A door set up by start-up itself, as for a real call, up to its time limit and without the
    // title screen, for driving single routines; startRemote writes its configuration and DOOR.SYS.
    void startLocal(const std::string& minutes = "999");
    void startRemote(bool graphics, const std::string& minutes = "999");
    // Runs one routine of the door.
    template <typename Routine>
    CallResult call(Routine routine) {
        try {
            routine(door);
            return CallResult::Returned();
        } catch (const core::CallEnded& ended) {
            return CallResult::Ended(ended.reason);
        } catch (const ScriptExhausted&) {
            return CallResult::StillWaiting();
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
