#include "sysop/arm_hot_keys.h"

#include "startup/door.h"
#include "sysop/hot_keys.h"

namespace sysop {

void ArmHotKeys(startup::Door& door) {
    auto& table = door.hotKeys;
    using platform::HotKey;
    for (HotKey key : {HotKey::AltD, HotKey::AltShiftD, HotKey::AltCapsD, HotKey::F7}) table.armed[HotKeyIndex(key)] = true;
    if (door.state.isLocal) table.armed[HotKeyIndex(HotKey::F7)] = false;
    table.armed[HotKeyIndex(HotKey::F10)] = true;
    // The handlers come with the sysop's controls; until then a pressed key is dropped.
    table.armed[HotKeyIndex(HotKey::F2)] = true;
}

}  // namespace sysop
