#include "platform/signals.h"

#include <signal.h>

#include <csignal>

namespace platform {
namespace {

volatile std::sig_atomic_t callerGone = 0;
volatile std::sig_atomic_t termination = 0;

extern "C" void NoteCallerGone(int) { callerGone = 1; }
extern "C" void NoteTermination(int) { termination = 1; }

void Handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a poll() in progress returns with EINTR
    ::sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // Handlers rather than SIG_IGN: a program the sysop's shell starts gets the default actions back.
    Handle(SIGHUP, NoteCallerGone);
    Handle(SIGPIPE, NoteCallerGone);
    Handle(SIGTERM, NoteTermination);
}

bool CallerGoneSignalled() { return callerGone != 0; }
bool TerminationSignalled() { return termination != 0; }

}  // namespace platform
