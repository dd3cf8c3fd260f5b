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

// Once in the life of the process, at the first terminal held: one call a signal, the handler
// going in and the earlier handling coming out. The handler stays for good: with nothing held it
// hands the signal on under its earlier handling, so that nothing needs putting back at the end,
// and a program the door starts gets the default handling back from exec() as for any handler.
void Install() {
    if (rescue.installed) return;
    rescue.installed = true;
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    // The default comes back as the handler starts, so that the signal raised again ends the door.
    action.sa_flags = SA_RESETHAND;
    // A second fatal signal waits until the terminals are back.
    sigemptyset(&action.sa_mask);
    ForEachFatalSignal([&](int signal) { sigaddset(&action.sa_mask, signal); });
    ForEachFatalSignal([&](int signal) {
        struct sigaction found {};
        if (::sigaction(signal, &action, &found) != 0) return;
        bool byDefault = !(found.sa_flags & SA_SIGINFO) && found.sa_handler == SIG_DFL;
        // A host may ignore a signal on purpose; it stays ignored.
        if (!(found.sa_flags & SA_SIGINFO) && found.sa_handler == SIG_IGN) {
            ::sigaction(signal, &found, nullptr);
            return;
        }
        if (byDefault) return;
        rescue.previous[signal] = found;
        rescue.hadHandler[signal] = true;
    });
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
