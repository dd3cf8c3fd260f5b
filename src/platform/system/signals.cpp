#include "platform/system/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace platform {
namespace {

volatile std::sig_atomic_t callerGone = 0;
volatile std::sig_atomic_t termination = 0;
volatile std::sig_atomic_t resized = 0;
// A signal also writes a byte here, so that a wait that begins just after it still wakes at once.
int wakeUp[2] = {-1, -1};

void WakeTheWait() {
    if (wakeUp[1] < 0) return;
    int saved = errno;
    char byte = 1;
    if (::write(wakeUp[1], &byte, 1) < 0) {
        // Full already: the wait wakes all the same.
    }
    errno = saved;
}

extern "C" void NoteCallerGone(int) {
    callerGone = 1;
    WakeTheWait();
}
extern "C" void NoteTermination(int) {
    termination = 1;
    WakeTheWait();
}
extern "C" void NoteResize(int) {
    resized = 1;
    WakeTheWait();
}

// restart: whether a read, write or wait for a child that the signal interrupts goes on (poll()
// returns with EINTR all the same).
// The earlier handling is put in found, where it is asked for.
void Handle(int signal, void (*handler)(int), bool restart = false, struct sigaction* found = nullptr) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = restart ? SA_RESTART : 0;  // without: a poll() in progress returns with EINTR
    ::sigaction(signal, &action, found);
}

// One call, and a second only for a signal found ignored, which gets that back.
void HandleUnlessIgnored(int signal, void (*handler)(int)) {
    struct sigaction found {};
    found.sa_handler = SIG_DFL;
    Handle(signal, handler, false, &found);
    if (!(found.sa_flags & SA_SIGINFO) && found.sa_handler == SIG_IGN) ::sigaction(signal, &found, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    if (::pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0) wakeUp[0] = wakeUp[1] = -1;
    // Handlers rather than SIG_IGN: a program the sysop's shell starts gets the default actions back.
    Handle(SIGHUP, NoteCallerGone);
    Handle(SIGPIPE, NoteCallerGone);
    Handle(SIGTERM, NoteTermination);
    // The keyboard's signals, should anyone send them: the door ends in order, as for SIGTERM.
    HandleUnlessIgnored(SIGINT, NoteTermination);
    HandleUnlessIgnored(SIGQUIT, NoteTermination);
    // A new size of the console's terminal is drawn for at the next turn. Curses would catch it
    // itself and learn of it at its next refresh, but a signal that came just before the wait
    // would then be slept through. A window dragged larger sends many in a row, and none of them
    // may cut a read or a write short.
    Handle(SIGWINCH, NoteResize, true);
}

int SignalWakeDescriptor() { return wakeUp[0]; }

void ClearSignalWake() {
    char bytes[64];
    while (wakeUp[0] >= 0 && ::read(wakeUp[0], bytes, sizeof bytes) > 0) {
    }
}

bool CallerGoneSignalled() { return callerGone != 0; }
bool TerminationSignalled() { return termination != 0; }

bool TakeTerminalResized() {
    if (resized == 0) return false;
    resized = 0;
    return true;
}

}  // namespace platform
