/*
 * Serves hot keys in two passes: waiting presses are first drained into pending flags, then
 * handlers run in index order, whatever order the keys were pressed in. Repeated presses before a
 * run count as one. A request to end the call comes before both.
 */
#include "sysop/hot_keys.h"
#include "startup/door.h"
#include "startup/end_call.h"

namespace sysop {
namespace {

// Marks a key served for as long as its handler runs, however the handler ends.
class HeldKey {
public:
    HeldKey(startup::HotKeyTable& table, int index) : table_(table), index_(index) { table_.held[index_] = true; }
    ~HeldKey() { table_.held[index_] = false; }
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;
private:
    startup::HotKeyTable& table_;
    int index_;
};

}  // namespace

int HotKeyIndex(platform::HotKey key) { return static_cast<int>(key); }

void KeyCheckpoint(startup::Door& door) {
    if (door.platform.waiter.terminationRequested()) startup::ShutDown(door);
    auto& table = door.hotKeys;
    while (auto key = door.platform.console.takeHotKey()) {
        int index = HotKeyIndex(*key);
        if (table.armed[index] && table.handler[index]) table.pending[index] = true;
    }
    for (int index = 0; index < startup::kHotKeyCount; ++index) {
        if (!table.pending[index] || table.held[index]) continue;
        // Cleared before the handler runs, so a press noted by a nested checkpoint stays pending
        // for a later one.
        table.pending[index] = false;
        HeldKey held(table, index);
        table.handler[index](door);
    }
}

}  // namespace sysop
