#include "sysop/arm_hot_keys.h"

#include "startup/door.h"
#include "sysop/hot_key_handlers.h"
#include "sysop/hot_keys.h"

namespace sysop {
namespace {

using platform::HotKey;

struct Binding {
    HotKey key;
    startup::HotKeyHandler handler;
};

// ALT-D is one command in three shift states: plain, with either Shift, with Caps Lock on.
constexpr Binding kBindings[] = {
    {HotKey::AltD, ShellToDos},    {HotKey::AltShiftD, ShellToDos}, {HotKey::AltCapsD, ShellToDos},
    {HotKey::F10, ReturnToBbs},    {HotKey::F7, ChatMode},          {HotKey::F2, ShowUserStats},
};

}  // namespace

void ArmHotKeys(startup::Door& door) {
    auto& table = door.hotKeys;
    for (HotKey key : {HotKey::AltD, HotKey::AltShiftD, HotKey::AltCapsD, HotKey::F7}) table.armed[HotKeyIndex(key)] = true;
    // Chat needs a caller on the line.
    if (door.state.isLocal) table.armed[HotKeyIndex(HotKey::F7)] = false;
    table.armed[HotKeyIndex(HotKey::F10)] = true;
    for (const Binding& binding : kBindings) table.handler[HotKeyIndex(binding.key)] = binding.handler;
    table.armed[HotKeyIndex(HotKey::F2)] = true;
    // A caller who stops reading must not keep the sysop waiting: the keys act while the caller's
    // output waits, too.
    if (door.callerChannel) {
        door.callerChannel->setOutputWait(platform::OutputWait{
            [&door] { return door.platform.console.waitDescriptor(); },
            [&door] {
                door.platform.console.present(door.screen);
                KeyCheckpoint(door);
            }});
    }
}

}  // namespace sysop
