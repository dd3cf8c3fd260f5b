#pragma once
// Puts the sysop's terminal back when the door dies of a fatal signal (a crash or an abort),
// where no destructor runs: the terminal would otherwise be left raw, without echo or cursor.
#include <string_view>

struct termios;

namespace platform {

// From now on SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT first set the terminal on descriptor
// back to modes and write resetBytes to it, then take their course as before.
void ArmTerminalRescue(int descriptor, const termios& modes, std::string_view resetBytes);
// Gives those signals back their earlier handling.
void DisarmTerminalRescue();

}  // namespace platform
