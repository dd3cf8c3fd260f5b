#include "directory/call_directory.h"

#include "core/door.h"
#include "core/end_call.h"
#include "console/call_clock.h"
#include "console/key_checkpoint.h"

namespace directory {
namespace {

// A turn of the wait: a lock let go is taken soon after, and a hang-up is seen well within a second.
constexpr int kLockTurnMs = 150;

// The caller and the sysop see what there is so far, the door waits a little (a signal cuts it
// short), then acts on a hang-up, the host's request to end or the sysop's F10 as at any other
// wait. The caller's line and the keyboard are left out of the wait: what comes from them waits
// for the next prompt (the sysop's other hot keys too), and cannot wake the turn again and again.
void LockTurn(core::Door& door) {
    door.platform.console.present(door.screen);
    if (door.callerChannel) door.callerChannel->flush();
    door.platform.waiter.wait({}, kLockTurnMs);
    core::CheckCarrier(door);
    console::EndingKeyCheckpoint(door);
}

}  // namespace

// The wait is measured on the door's clock, which the call's time limit goes by too.
LockWait CallLockWait(core::Door& door) {
    return LockWait{[&door] { LockTurn(door); }, [&door] { return console::SecondsSinceMidnight(door); }};
}

DirectoryFile OpenDirectory(core::Door& door) { return OpenDirectory(kDirectoryFileName, CallLockWait(door)); }

}  // namespace directory
