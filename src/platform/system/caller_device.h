#pragma once
// Which terminal the caller's line is, so that the console never takes the caller's terminal for
// the sysop's: a caller's bytes must never count as console keys.
namespace platform {

// Records the device behind a descriptor that the caller's line owns.
void ClaimForCaller(int descriptor);
// Forgets the devices claimed: the caller's line has been closed.
void ReleaseCallerClaims();
// Whether a descriptor is the same device as the caller's line.
bool ClaimedByCaller(int descriptor);

}  // namespace platform
