#pragma once
// The program that attaches to a call from elsewhere: it makes its own terminal the call's console
// (or a view of it), drawing the door's screen with the same curses console the door would draw
// with, and sending its keys; Ctrl+] lets go.
#include <string>

#include "platform/attach/console_wire.h"

namespace platform {

// The key that detaches, on every terminal: Ctrl+].
inline constexpr char kDetachKey = 0x1D;

struct Attachment {
    enum class Outcome {
        Detached,      // Ctrl+], or the terminal went away: the call goes on
        CallEnded,     // `text` says how
        Refused,       // `text` says why
        DoorGone,      // the door went without a word (killed), or spoke nonsense
        LetGo,         // the door, still running, closed the connection: this end took too long to read
        NoTerminal,    // this program has no terminal in the foreground to attach
        ShellNotAsked, // the door asked for a shell that the sysop had not asked for here: let go
    };
    Outcome outcome = Outcome::DoorGone;
    std::string text;
    wire::CallStatus call;  // as the door told it when it let the terminal in
};

// Attaches this program's controlling terminal to the call listening at socketPath, as its
// console or (Watch) as a view, until one of the outcomes. Throws SystemError when it cannot
// connect.
Attachment AttachTerminal(const std::string& socketPath, wire::Mode mode);

}  // namespace platform
