#include "console/output.h"
#include "core/door.h"
#include "core/end_call.h"
#include "console/key_checkpoint.h"

namespace console {
namespace {

// Marks a key served for as long as its handler runs, however the handler ends.
class HeldKey {
public:
    HeldKey(core::HotKeyTable& table, int index) : table_(table), index_(index) { table_.held[index_] = true; }
    ~HeldKey() { table_.held[index_] = false; }
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;
private:
    core::HotKeyTable& table_;
    int index_;
};

// Notes the presses the keyboard has seen since the last look. A key that is not armed is
// dropped; a headless console has no sysop at it, whatever it reports.
void NotePresses(core::Door& door) {
    auto& console = door.platform.console;
    if (console.headless()) return;
    auto& table = door.hotKeys;
    while (auto key = console.takeHotKey()) {
        int index = HotKeyIndex(*key);
        if (table.armed[index] && table.handler[index]) table.pending[index] = true;
    }
}

// The first pressed key that is not being served, or -1.
int NextKeyToServe(const core::HotKeyTable& table) {
    for (int index = 0; index < core::kHotKeyCount; ++index)
        if (table.pending[index] && !table.held[index]) return index;
    return -1;
}

}  // namespace

int HotKeyIndex(platform::HotKey key) { return static_cast<int>(key); }

// The host asked the door to end, or the sysop's terminal hung up on a local call (with a caller
// on the line a hang-up is the carrier lost, which the carrier test handles).
bool EndRequested(const core::Door& door) {
    const auto& waiter = door.platform.waiter;
    return waiter.terminationRequested() || (waiter.hangUpSignalled() && !console::CallerLineOpen(door));
}

// After each handler the keys are looked at again: a second press of the key just served, and the
// keys pressed where the handler had no checkpoint, act at once.
void KeyCheckpoint(core::Door& door) {
    // The run-time error handler runs to its end: its message and its log line come first.
    if (door.failure.handling) return;
    auto& table = door.hotKeys;
    for (;;) {
        if (EndRequested(door)) core::ShutDown(door, core::CallEnding::EndRequested);
        NotePresses(door);
        int index = NextKeyToServe(table);
        if (index < 0) return;
        table.pending[index] = false;
        HeldKey held(table, index);
        table.handler[index](door);
    }
}

}  // namespace console
