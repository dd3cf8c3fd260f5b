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
    std::size_t held = 0;
    std::array<bool, NSIG> installed{};
    std::array<struct sigaction, NSIG> previous{};
};

Rescue rescue;

// Only async-signal-safe calls: tcsetattr, write, unlink, sigaction, raise.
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
    if (signal > 0 && signal < NSIG) ::sigaction(signal, &rescue.previous[signal], nullptr);
    // Blocked until this handler returns, then delivered under the earlier handling.
    ::raise(signal);
}

template <typename Each>
void ForEachFatalSignal(Each each) {
    for (int signal : kFatalSignals) each(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) each(signal);
}

void Install() {
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    // A second fatal signal waits until the terminals are back.
    sigemptyset(&action.sa_mask);
    ForEachFatalSignal([&](int signal) { sigaddset(&action.sa_mask, signal); });
    // One call a signal at start-up: the handler goes in and the earlier handling comes out.
    ForEachFatalSignal([&](int signal) {
        struct sigaction found {};
        if (::sigaction(signal, &action, &found) != 0) return;
        // A host may ignore a signal on purpose; it stays ignored.
        if (!(found.sa_flags & SA_SIGINFO) && found.sa_handler == SIG_IGN) {
            ::sigaction(signal, &found, nullptr);
            return;
        }
        rescue.previous[signal] = found;
        rescue.installed[signal] = true;
    });
}

void Uninstall() {
    ForEachFatalSignal([](int signal) {
        if (!rescue.installed[signal]) return;
        ::sigaction(signal, &rescue.previous[signal], nullptr);
        rescue.installed[signal] = false;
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
    if (rescue.held++ == 0) Install();
}

void DisarmTerminalRescue(int descriptor) {
    Terminal* terminal = Find(descriptor);
    if (terminal == nullptr) return;
    terminal->inUse = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (--rescue.held == 0) Uninstall();
}

void RemoveOnFatalSignal(const std::string& path) {
    KeepOnFatalSignal(path);
    auto free = std::find_if(rescue.files.begin(), rescue.files.end(), [](const DoomedFile& file) { return !file.inUse; });
    if (free == rescue.files.end() || path.size() >= free->path.size()) return;
    std::copy(path.begin(), path.end(), free->path.begin());
    free->path[path.size()] = '\0';
    std::atomic_signal_fence(std::memory_order_seq_cst);
    free->inUse = 1;
    if (rescue.held++ == 0) Install();
}

void KeepOnFatalSignal(const std::string& path) {
    for (DoomedFile& file : rescue.files) {
        if (!file.inUse || std::strcmp(file.path.data(), path.c_str()) != 0) continue;
        file.inUse = 0;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (--rescue.held == 0) Uninstall();
    }
}

}  // namespace platform
