#include "console/key_checkpoint.h"

#include <cstddef>
#include <optional>

#include "core/door.h"
#include "core/end_call.h"
#include "console/output.h"

namespace console {
namespace {

// Marks a command served for as long as its handler runs, however the handler ends.
class HeldCommand {
public:
    HeldCommand(core::HotKeyTable& table, std::size_t index) : table_(table), index_(index) {
        table_.commands[index_].held = true;
    }
    ~HeldCommand() { table_.commands[index_].held = false; }
    HeldCommand(const HeldCommand&) = delete;
    HeldCommand& operator=(const HeldCommand&) = delete;
private:
    core::HotKeyTable& table_;
    std::size_t index_;
};

// Notes the presses the keyboard has seen since the last look. A key that is not armed is
// dropped; a headless console has no sysop at it, whatever it reports.
void NotePresses(core::Door& door) {
    auto& console = door.platform.console;
    if (console.headless()) return;
    while (auto key = console.takeTrappedKey()) {
        if (core::HotKeyCommand* command = door.hotKeys.commandFor(*key)) command->pending = true;
    }
}

// The first pressed command that is not being served (of those that end the call, when only
// those are served), or none.
std::optional<std::size_t> NextCommandToServe(const core::HotKeyTable& table, bool onlyEndings) {
    for (std::size_t index = 0; index < table.commands.size(); ++index) {
        const core::HotKeyCommand& command = table.commands[index];
        if (command.pending && !command.held && (command.endsCall || !onlyEndings)) return index;
    }
    return std::nullopt;
}

// After each handler the keys are looked at again: a second press of the key just served, and the
// keys pressed where the handler had no checkpoint, act at once.
void ServeKeys(core::Door& door, bool onlyEndings) {
    // The run-time error handler runs to its end: its message and its log line come first.
    if (door.failure.handling) return;
    auto& table = door.hotKeys;
    for (;;) {
        EndIfRequested(door);
        NotePresses(door);
        std::optional<std::size_t> index = NextCommandToServe(table, onlyEndings);
        if (!index) return;
        table.commands[*index].pending = false;
        HeldCommand held(table, *index);
        table.commands[*index].handler(door);
    }
}

}  // namespace

// The host asked the door to end, or the sysop's terminal hung up on a local call (with a caller
// on the line a hang-up is the carrier lost, which the carrier test handles).
bool EndRequested(const core::Door& door) {
    const auto& waiter = door.platform.waiter;
    return waiter.terminationRequested() || (waiter.hangUpSignalled() && !console::CallerLineOpen(door));
}

void EndIfRequested(core::Door& door) {
    if (EndRequested(door)) core::ShutDown(door, core::CallEnding::EndRequested);
}

void KeyCheckpoint(core::Door& door) { ServeKeys(door, false); }

void EndingKeyCheckpoint(core::Door& door) { ServeKeys(door, true); }

}  // namespace console
