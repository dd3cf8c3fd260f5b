#include "sysop/arm_hot_keys.h"

#include <utility>

#include "core/door.h"
#include "console/key_checkpoint.h"
#include "sysop/hot_key_handlers.h"

namespace sysop {
namespace {

using platform::SpecialKey;

struct HotKeyRow {
    SpecialKey key;
    core::HotKeyHandler handler;
    bool needsCaller;  // armed only with a caller on the line
    bool endsCall = false;  // served in the waits that serve no other key (see HotKeyCommand)
};

// Every hot key of the sysop's console. Keys of one handler are one command: while it runs,
// none of them starts it again. The commands are served in the order they first appear here.
// Each function key has an Alt key beside it for terminals that keep the F-keys for themselves;
// Alt with a capital letter is the same key with Shift or Caps Lock.
constexpr HotKeyRow kHotKeys[] = {
    {SpecialKey::Alt('d'), ShellToDos, false},
    {SpecialKey::Alt('D'), ShellToDos, false},
    {SpecialKey::Function(2), ShowUserStats, false},
    {SpecialKey::Alt('s'), ShowUserStats, false},
    {SpecialKey::Alt('S'), ShowUserStats, false},
    {SpecialKey::Function(7), ChatMode, true},
    {SpecialKey::Alt('c'), ChatMode, true},
    {SpecialKey::Alt('C'), ChatMode, true},
    {SpecialKey::Function(10), ReturnToBbs, false, true},
    {SpecialKey::Alt('x'), ReturnToBbs, false, true},
    {SpecialKey::Alt('X'), ReturnToBbs, false, true},
};

}  // namespace

void ArmHotKeys(core::Door& door) {
    core::HotKeyTable table;
    for (const HotKeyRow& hotKey : kHotKeys) {
        if (hotKey.needsCaller && door.state.isLocal) continue;
        table.bind(hotKey.key, hotKey.handler, hotKey.endsCall);
    }
    door.hotKeys = std::move(table);
    // The keys that are not armed stay ordinary keys.
    door.platform.console.trapKeys(door.hotKeys.keys());
    // A caller who stops reading must not keep the sysop waiting: the keys act while the caller's
    // output waits, too.
    if (door.callerChannel) {
        door.callerChannel->setOutputWait(platform::OutputWait{
            [&door] { return door.platform.console.waitDescriptor(); },
            [&door] {
                door.platform.console.present(door.screen);
                console::KeyCheckpoint(door);
            }});
    }
}

}  // namespace sysop
