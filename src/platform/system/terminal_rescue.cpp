#include "platform/system/terminal_rescue.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>

namespace platform {
namespace {

// The signals whose default action ends the process, but those the door handles itself and
// SIGKILL; the real-time signals, which end it too, are added where they are installed.
constexpr int kFatalSignals[] = {
    SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,    SIGABRT, SIGTRAP, SIGSYS,  SIGXCPU,
    SIGXFSZ, SIGALRM, SIGUSR1, SIGUSR2,   SIGIO,   SIGPROF, SIGVTALRM,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// The console and the caller's line (two descriptors when they are stdio), with room to spare.
constexpr std::size_t kTerminals = 4;

// Read by the handler: plain data, each entry filled before it is marked in use and marked
// unused before it is changed.
struct Terminal {
    volatile sig_atomic_t inUse = 0;
    int descriptor = -1;
    termios modes{};
    std::array<char, 256> reset{};
    std::size_t resetLength = 0;
};

// A file to remove: the console's socket (and its name while it is being set up).
struct DoomedFile {
    volatile sig_atomic_t inUse = 0;
    std::array<char, 128> path{};
};
constexpr std::size_t kDoomedFiles = 2;

struct Rescue {
    std::array<Terminal, kTerminals> terminals{};
    std::array<DoomedFile, kDoomedFiles> files{};
    bool installed = false;
    // The signals from outside, blocked until the door's first wait.
    bool outsideWaits = false;
    sigset_t heldBack{};
    // The handling a signal had before, where it was neither the default nor ignored (a
    // sanitizer's, a test's): the handler puts it back before it raises the signal again.
    std::array<bool, NSIG> hadHandler{};
    std::array<struct sigaction, NSIG> previous{};
};

Rescue rescue;

// Only async-signal-safe calls: tcsetattr, write, unlink, sigaction, raise. With nothing held it
// does nothing but hand the signal on.
void OnFatalSignal(int signal) {
    for (const Terminal& terminal : rescue.terminals) {
        if (!terminal.inUse) continue;
        ::tcsetattr(terminal.descriptor, TCSANOW, &terminal.modes);
        if (terminal.resetLength > 0) {
            ssize_t written = ::write(terminal.descriptor, terminal.reset.data(), terminal.resetLength);
            (void)written;
        }
    }
    for (const DoomedFile& file : rescue.files)
        if (file.inUse) ::unlink(file.path.data());
    // SA_RESETHAND has given the signal its default back already; an earlier handler comes back.
    if (signal > 0 && signal < NSIG && rescue.hadHandler[signal]) ::sigaction(signal, &rescue.previous[signal], nullptr);
    // Blocked until this handler returns, then delivered under the earlier handling.
    ::raise(signal);
}

template <typename Each>
void ForEachFatalSignal(Each each) {
    for (int signal : kFatalSignals) each(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) each(signal);
}

// The door's own faults: these cannot wait (the kernel ends a process whose fault it finds blocked),
// so their handler goes in with the first terminal held.
bool ComesOfAFault(int signal) {
    return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL || signal == SIGABRT ||
           signal == SIGTRAP || signal == SIGSYS;
}

// One call a signal: the handler goes in and the earlier handling comes out. The handler stays for
// good: with nothing held it hands the signal on under its earlier handling, so that nothing needs
// putting back at the end, and a program the door starts gets the default handling back from
// exec() as for any handler.
void InstallFor(int signal, const struct sigaction& action) {
    struct sigaction found {};
    if (::sigaction(signal, &action, &found) != 0) return;
    // A host may ignore a signal on purpose; it stays ignored.
    if (!(found.sa_flags & SA_SIGINFO) && found.sa_handler == SIG_IGN) {
        ::sigaction(signal, &found, nullptr);
        return;
    }
    if (!(found.sa_flags & SA_SIGINFO) && found.sa_handler == SIG_DFL) return;
    rescue.previous[signal] = found;
    rescue.hadHandler[signal] = true;
}

struct sigaction RescueAction() {
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    // The default comes back as the handler starts, so that the signal raised again ends the door.
    action.sa_flags = SA_RESETHAND;
    // A second fatal signal waits until the terminals are back.
    sigemptyset(&action.sa_mask);
    ForEachFatalSignal([&](int signal) { sigaddset(&action.sa_mask, signal); });
    return action;
}

// Once in the life of the process, at the first terminal held. The signals of the door's own
// faults get the handler at once; those that only come from outside are held back with one call
// (blocked: one that comes meanwhile waits, and is not lost) until the door's first wait, which
// gives them the handler and lets them in (CompleteTerminalRescue): a call's first bytes go to the
// caller before forty handlers are set.
void Install() {
    if (rescue.installed) return;
    rescue.installed = true;
    struct sigaction action = RescueAction();
    for (int signal : kFatalSignals)
        if (ComesOfAFault(signal)) InstallFor(signal, action);
    sigset_t fromOutside;
    sigemptyset(&fromOutside);
    ForEachFatalSignal([&](int signal) {
        if (!ComesOfAFault(signal)) sigaddset(&fromOutside, signal);
    });
    sigset_t before;
    if (::sigprocmask(SIG_BLOCK, &fromOutside, &before) != 0) {
        ForEachFatalSignal([&](int signal) {
            if (!ComesOfAFault(signal)) InstallFor(signal, action);
        });
        return;
    }
    // Only those the door blocked itself are let in again: the host's blocked signals stay blocked.
    sigemptyset(&rescue.heldBack);
    ForEachFatalSignal([&](int signal) {
        if (!ComesOfAFault(signal) && !sigismember(&before, signal)) sigaddset(&rescue.heldBack, signal);
    });
    rescue.outsideWaits = true;
}

Terminal* Find(int descriptor) {
    for (Terminal& terminal : rescue.terminals)
        if (terminal.inUse && terminal.descriptor == descriptor) return &terminal;
    return nullptr;
}

}  // namespace

void ArmTerminalRescue(int descriptor, const termios& modes, std::string_view resetBytes) {
    DisarmTerminalRescue(descriptor);
    auto free = std::find_if(rescue.terminals.begin(), rescue.terminals.end(),
                             [](const Terminal& terminal) { return !terminal.inUse; });
    if (free == rescue.terminals.end()) return;
    free->descriptor = descriptor;
    free->modes = modes;
    free->resetLength = std::min(resetBytes.size(), free->reset.size());
    std::copy_n(resetBytes.begin(), free->resetLength, free->reset.begin());
    std::atomic_signal_fence(std::memory_order_seq_cst);
    free->inUse = 1;
    Install();
}

void CompleteTerminalRescue() {
    if (!rescue.outsideWaits) return;
    rescue.outsideWaits = false;
    struct sigaction action = RescueAction();
    ForEachFatalSignal([&](int signal) {
        if (!ComesOfAFault(signal)) InstallFor(signal, action);
    });
    // One that came meanwhile is delivered now, to the handler.
    ::sigprocmask(SIG_UNBLOCK, &rescue.heldBack, nullptr);
}

void DisarmTerminalRescue(int descriptor) {
    Terminal* terminal = Find(descriptor);
    if (terminal == nullptr) return;
    terminal->inUse = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void RemoveOnFatalSignal(const std::string& path) {
    KeepOnFatalSignal(path);
    auto free = std::find_if(rescue.files.begin(), rescue.files.end(), [](const DoomedFile& file) { return !file.inUse; });
    if (free == rescue.files.end() || path.size() >= free->path.size()) return;
    std::copy(path.begin(), path.end(), free->path.begin());
    free->path[path.size()] = '\0';
    std::atomic_signal_fence(std::memory_order_seq_cst);
    free->inUse = 1;
    Install();
}

void KeepOnFatalSignal(const std::string& path) {
    for (DoomedFile& file : rescue.files) {
        if (!file.inUse || std::strcmp(file.path.data(), path.c_str()) != 0) continue;
        file.inUse = 0;
        std::atomic_signal_fence(std::memory_order_seq_cst);
    }
}

}  // namespace platform
