#pragma once
// Puts the door's terminals back when it dies of a signal (a crash, an abort, a signal from outside
// whose default ends the process), where no destructor runs: the sysop's terminal would otherwise
// be left raw, without echo or cursor, and the caller's line raw for the host that takes it back.
// The socket that the call listens on for a console goes with it.
#include <string>
#include <string_view>

struct termios;

namespace platform {

// From now on every signal that ends the door by default (but SIGHUP, SIGPIPE, SIGTERM, SIGINT and
// SIGQUIT, which the door notes and acts on itself) first sets the terminal on descriptor back to
// modes and writes resetBytes to it, then takes its course as before. A few terminals are held at
// once: the console and the caller's line. A signal that was ignored when the first terminal came
// stays ignored.
void ArmTerminalRescue(int descriptor, const termios& modes, std::string_view resetBytes = {});
// The signals that only come from outside (a host's SIGUSR1, SIGALRM, a real-time signal) are
// blocked from the first terminal held until this is called: the door's first wait calls it, so
// that nothing the caller does not need comes before the caller's first bytes. One that came
// meanwhile is delivered as it returns. The door's own faults (SIGSEGV, SIGABRT, ...) are rescued
// from the first terminal held on.
void CompleteTerminalRescue();
// Leaves the terminal on descriptor out; with the last one gone a signal takes its earlier course
// untouched (the handler stays, and only hands the signal on: nothing is put back one by one).
void DisarmTerminalRescue(int descriptor);

// From now on such a signal also removes the file at path (a socket the door listens on), and
// no longer once it is kept. A path too long for a socket's address is not held.
void RemoveOnFatalSignal(const std::string& path);
void KeepOnFatalSignal(const std::string& path);

}  // namespace platform
