#pragma once
// The sysop's console: it shows the door's text screen and gives the keys of its keyboard.
#include <optional>
#include <string>

#include "platform/text_screen.h"

namespace platform {

// The hot keys the keyboard notices as events rather than as input.
enum class HotKey { AltD, AltShiftD, AltCapsD, F2, F7, F10 };

class Console {
public:
    virtual ~Console() = default;
    // Draws what changed on the screen since the last call.
    virtual void present(const TextScreen& screen) = 0;
    // One waiting key without waiting: one character, or 0 and the PC scan code.
    virtual std::optional<std::string> takeKey() = 0;
    // One waiting hot-key event.
    virtual std::optional<HotKey> takeHotKey() = 0;
    // The descriptor to wait on for keys, or -1 when there is none.
    virtual int waitDescriptor() const { return -1; }
    // How soon, in milliseconds, the keyboard wants another look without new bytes (a lone Esc
    // is told from the start of a key sequence by time), or -1.
    virtual int keyTimeoutMs() const { return -1; }
    // Whether a hot key has been read from the terminal and waits to be taken: a wait that a
    // key checkpoint follows must not sleep on it.
    virtual bool hotKeyWaiting() const { return false; }
    // Hands the terminal over (to the shell) and takes it back, drawing everything anew.
    virtual void suspend() {}
    virtual void resume() {}
    // Puts the terminal back as the door found it.
    virtual void restore() {}
    // No terminal: drawn into the screen model only, no key is ever pressed.
    virtual bool headless() const { return false; }
};

}  // namespace platform
