#include "sysop/arm_hot_keys.h"

#include "core/door.h"
#include "sysop/hot_key_handlers.h"
#include "console/key_checkpoint.h"

namespace sysop {
namespace {

using platform::HotKey;

struct Binding {
    HotKey key;
    core::HotKeyHandler handler;
};

// ALT-D is one command in three shift states: plain, with either Shift, with Caps Lock on.
constexpr Binding kBindings[] = {
    {HotKey::AltD, ShellToDos},    {HotKey::AltShiftD, ShellToDos}, {HotKey::AltCapsD, ShellToDos},
    {HotKey::F10, ReturnToBbs},    {HotKey::F7, ChatMode},          {HotKey::F2, ShowUserStats},
};

}  // namespace

void ArmHotKeys(core::Door& door) {
    auto& table = door.hotKeys;
    for (HotKey key : {HotKey::AltD, HotKey::AltShiftD, HotKey::AltCapsD, HotKey::F7}) table.armed[console::HotKeyIndex(key)] = true;
    // Chat needs a caller on the line.
    if (door.state.isLocal) table.armed[console::HotKeyIndex(HotKey::F7)] = false;
    table.armed[console::HotKeyIndex(HotKey::F10)] = true;
    for (const Binding& binding : kBindings) table.handler[console::HotKeyIndex(binding.key)] = binding.handler;
    table.armed[console::HotKeyIndex(HotKey::F2)] = true;
}

}  // namespace sysop
