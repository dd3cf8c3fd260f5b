/*
 * Keeps the terminal's modes and reset bytes in one static record, where a signal handler can
 * reach them without allocating. Arming fills the record and then installs the handler for five
 * fatal signals, saving what handled them before. A fatal signal restores the terminal, puts the
 * saved handling back and raises the signal again. Disarming puts the saved handling back, and
 * does nothing when not armed.
 */
#include "platform/terminal_rescue.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>

namespace platform {
namespace {

constexpr std::array<int, 5> kFatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Read by the handler, so set before it is installed and only plain data.
struct Rescue {
    volatile sig_atomic_t armed = 0;
    int descriptor = -1;
    termios modes{};
    std::array<char, 256> reset{};
    std::size_t resetLength = 0;
    std::array<struct sigaction, kFatalSignals.size()> previous{};
};

Rescue rescue;

std::size_t IndexOf(int signal) {
    return static_cast<std::size_t>(std::find(kFatalSignals.begin(), kFatalSignals.end(), signal) - kFatalSignals.begin());
}

// Only async-signal-safe calls: tcsetattr, write, sigaction, raise.
void OnFatalSignal(int signal) {
    if (rescue.armed) {
        ::tcsetattr(rescue.descriptor, TCSANOW, &rescue.modes);
        ssize_t written = ::write(rescue.descriptor, rescue.reset.data(), rescue.resetLength);
        (void)written;
    }
    std::size_t index = IndexOf(signal);
    // Without this the raised signal would come back to this same handler, over and over.
    if (index < kFatalSignals.size()) ::sigaction(signal, &rescue.previous[index], nullptr);
    // Blocked until this handler returns, then delivered under the earlier handling.
    ::raise(signal);
}

}  // namespace

void ArmTerminalRescue(int descriptor, const termios& modes, std::string_view resetBytes) {
    // Arming twice without this would save OnFatalSignal itself as the earlier handling, and the
    // real one would never be reached.
    DisarmTerminalRescue();
    rescue.descriptor = descriptor;
    rescue.modes = modes;
    // Bytes past the 256 that the array holds are dropped.
    rescue.resetLength = std::min(resetBytes.size(), rescue.reset.size());
    std::copy_n(resetBytes.begin(), rescue.resetLength, rescue.reset.begin());
    rescue.armed = 1;
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kFatalSignals.size(); ++i) ::sigaction(kFatalSignals[i], &action, &rescue.previous[i]);
}

void DisarmTerminalRescue() {
    if (!rescue.armed) return;
    for (std::size_t i = 0; i < kFatalSignals.size(); ++i) ::sigaction(kFatalSignals[i], &rescue.previous[i], nullptr);
    rescue.armed = 0;
}

}  // namespace platform
