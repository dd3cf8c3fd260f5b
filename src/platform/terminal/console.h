#pragma once
// The sysop's console: it shows the door's text screen and gives the keys of its keyboard.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/text_screen.h"

namespace platform {

// A key of the keyboard beyond the ones that type: a function key by its number (F1 to F12), or
// Alt with a letter as it is typed. Alt+d and Alt+D are two keys: the second is what Alt+Shift+D
// sends, and Alt+D with Caps Lock on (the terminal never tells the lock apart).
struct SpecialKey {
    enum class Kind : unsigned char { Function, Alt };
    Kind kind = Kind::Function;
    int code = 0;  // the function key's number, or the letter

    static constexpr SpecialKey Function(int number) { return {Kind::Function, number}; }
    static constexpr SpecialKey Alt(char letter) { return {Kind::Alt, static_cast<unsigned char>(letter)}; }
    constexpr bool isFunction() const { return kind == Kind::Function; }
    constexpr char letter() const { return static_cast<char>(code); }
    friend constexpr bool operator==(const SpecialKey&, const SpecialKey&) = default;
};

// The PC scan code of a function key (F1 to F10 are 59 to 68, F11 and F12 are 133 and 134), or 0
// for a key that has none.
constexpr int PcScanCode(SpecialKey key) {
    if (!key.isFunction()) return 0;
    if (key.code >= 1 && key.code <= 10) return 58 + key.code;
    if (key.code == 11 || key.code == 12) return 122 + key.code;
    return 0;
}

// What a special key that is not trapped gives as an ordinary key: a function key is 0 and its
// scan code; Alt with a letter is nothing, like any escape sequence the keyboard does not know.
inline std::optional<std::string> OrdinaryKey(SpecialKey key) {
    int scan = PcScanCode(key);
    if (scan == 0) return std::nullopt;
    return std::string(1, '\0') + static_cast<char>(scan);
}

// What a terminal that attaches to the call from elsewhere is told of it, besides the screen.
struct CallDescription {
    int node = 0;            // the node number the drop file gives, else 0
    std::string callerName;  // as the drop file gives it (code page 437)
    // A caller waits for the call's first bytes, so the console listens from the door's first wait;
    // a local call has nobody waiting, and listens at once, so that it can say whether it does.
    bool callerWaits = true;
};

class Console {
public:
    virtual ~Console() = default;
    // Draws what changed on the screen since the last call.
    virtual void present(const TextScreen& screen) = 0;
    // One waiting key without waiting: one character, or 0 and the PC scan code.
    virtual std::optional<std::string> takeKey() = 0;
    // The special keys that are noticed as events, taken with takeTrappedKey(), instead of being
    // read as keys; they replace any keys trapped before. Nothing is trapped until this is called.
    virtual void trapKeys(const std::vector<SpecialKey>& keys) = 0;
    // One waiting press of a trapped key.
    virtual std::optional<SpecialKey> takeTrappedKey() = 0;
    // The descriptor to wait on for keys, or -1 when there is none.
    virtual int waitDescriptor() const { return -1; }
    // How soon, in milliseconds, the keyboard wants another look without new bytes (a lone Esc
    // is told from the start of a key sequence by time), or -1.
    virtual int keyTimeoutMs() const { return -1; }
    // Whether a trapped key has been read from the terminal and waits to be taken: a wait that a
    // key checkpoint follows must not sleep on it.
    virtual bool trappedKeyWaiting() const { return false; }
    // Hands the terminal over (to the shell) and takes it back, drawing everything anew.
    virtual void suspend() {}
    virtual void resume() {}
    // Puts the terminal back as the door found it.
    virtual void restore() {}
    // No terminal: drawn into the screen model only, no key is ever pressed.
    virtual bool headless() const { return false; }
    // Headless because the door has no terminal at all: no controlling terminal, and neither its
    // standard input nor its standard output a terminal (as under cron, or with both redirected).
    // Not so when headless was asked for (NORVIKA_CONSOLE=none) or a terminal was there but unfit.
    virtual bool withoutAnyTerminal() const { return false; }

    // A console without a terminal of its own from now on listens for one that attaches from
    // elsewhere (norvika-door --attach); a console with a terminal ignores this. Throws
    // SystemError when it cannot listen: the call goes on without.
    virtual void offerAttachment(const CallDescription&) {}
    // Runs the sysop's shell on an attached terminal, which another process owns, and waits until
    // the sysop has left it; false when no terminal is attached from elsewhere.
    virtual bool runAttachedShell() { return false; }
    // Tells the terminals attached from elsewhere how the call ended, as its last word to them.
    virtual void tellCallEnded(std::string_view /*how*/) {}
};

}  // namespace platform
