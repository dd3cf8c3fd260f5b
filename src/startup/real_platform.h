#pragma once
// One call on the real platform: the console, the caller's line, the shell, the clock and the wait
// of this machine, and the door's exit status when the call ends.
#include <string>

namespace startup {

// NORVIKA_CAPACITY, taken before anything else: a value that is no capacity stops the door with a
// message on standard error before it touches a file, a call's as a command's. Whether it did.
bool TakeCapacityFromEnvironment();

// Runs one call for the command tail (not empty: a configuration file's path, or LOCAL) and ends the
// process with the door's exit status; the reason of a failure goes to standard error once the
// console is put away.
[[noreturn]] void RunCall(const std::string& commandTail);

}  // namespace startup
