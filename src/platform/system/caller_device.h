#pragma once
// Which terminal the caller's line is, so that the console never takes the caller's terminal for
// the sysop's: a caller's bytes must never count as console keys.
#include <sys/stat.h>

namespace platform {

// Records the device behind a descriptor that the caller's line owns (as fstat() found it, where
// the line has looked already).
void ClaimForCaller(int descriptor);
void ClaimForCaller(const struct stat& found);
// Forgets the devices claimed: the caller's line has been closed.
void ReleaseCallerClaims();
// Whether a descriptor is the same device as the caller's line.
bool ClaimedByCaller(int descriptor);

}  // namespace platform
