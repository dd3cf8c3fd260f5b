#pragma once
// The door's console: its own terminal when it has one (CursesConsole), else a terminal that
// attaches to the call from elsewhere (AttachedConsole). Which one is decided once, when the call
// offers itself for attaching: a call that has a terminal of its own then keeps it.
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/curses_console.h"
#include "platform/attach/attached_console.h"

namespace platform {

class SysopConsole final : public Console {
public:
    // stdioMayBeCallersLine: as for CursesConsole, the terminal on stdio may be the caller's.
    explicit SysopConsole(bool stdioMayBeCallersLine) : local_(stdioMayBeCallersLine) {}
    void present(const TextScreen& screen) override;
    std::optional<std::string> takeKey() override;
    void trapKeys(const std::vector<SpecialKey>& keys) override;
    std::optional<SpecialKey> takeTrappedKey() override;
    int waitDescriptor() const override;
    int keyTimeoutMs() const override;
    bool trappedKeyWaiting() const override;
    void suspend() override { local_.suspend(); }
    void resume() override { local_.resume(); }
    void restore() override;
    bool headless() const override;
    bool withoutAnyTerminal() const override { return local_.withoutAnyTerminal(); }
    void offerAttachment(const CallDescription& call) override;
    bool runAttachedShell() override;
    void tellCallEnded(std::string_view how) override { attached_.tellCallEnded(how); }

private:
    Console& active();
    const Console& active() const;

    CursesConsole local_;
    AttachedConsole attached_;
    bool offered_ = false;
};

}  // namespace platform
