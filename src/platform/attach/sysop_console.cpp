/*
 * Forwards drawing, key and wait calls to whichever of two consoles active() picks at that moment,
 * while trapped keys and restoring go to both.
 */
#include "platform/attach/sysop_console.h"

namespace platform {

// The attached console stands in once the call has offered itself and has no terminal of its own.
Console& SysopConsole::active() {
    if (offered_ && local_.headless()) return attached_;
    return local_;
}

// The cast lets both overloads share one choice; the other overload changes no member.
const Console& SysopConsole::active() const { return const_cast<SysopConsole*>(this)->active(); }

void SysopConsole::present(const TextScreen& screen) { active().present(screen); }

std::optional<std::string> SysopConsole::takeKey() { return active().takeKey(); }

// Both get the list, since it may be set before an offer moves active() from local_ to attached_.
void SysopConsole::trapKeys(const std::vector<SpecialKey>& keys) {
    local_.trapKeys(keys);
    attached_.trapKeys(keys);
}

std::optional<SpecialKey> SysopConsole::takeTrappedKey() { return active().takeTrappedKey(); }

int SysopConsole::waitDescriptor() const { return active().waitDescriptor(); }

int SysopConsole::keyTimeoutMs() const { return active().keyTimeoutMs(); }

bool SysopConsole::trappedKeyWaiting() const { return active().trappedKeyWaiting(); }

void SysopConsole::restore() {
    local_.restore();
    attached_.restore();
}

bool SysopConsole::headless() const { return active().headless(); }

void SysopConsole::offerAttachment(const CallDescription& call) {
    // A repeated offer does nothing. offered_ is set last, so if the offer throws, active() stays
    // with local_.
    if (offered_ || !local_.headless()) return;
    attached_.offerAttachment(call);
    offered_ = true;
}

// Asks local_ itself, because headless() answers for attached_ once the call is offered.
bool SysopConsole::runAttachedShell() { return offered_ && local_.headless() && attached_.runAttachedShell(); }

}  // namespace platform
