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
// Leaves the terminal on descriptor out; with the last one gone a signal takes its earlier course
// untouched (the handler stays, and only hands the signal on: nothing is put back one by one).
void DisarmTerminalRescue(int descriptor);

// From now on such a signal also removes the file at path (a socket the door listens on), and
// no longer once it is kept. A path too long for a socket's address is not held.
void RemoveOnFatalSignal(const std::string& path);
void KeepOnFatalSignal(const std::string& path);

}  // namespace platform
