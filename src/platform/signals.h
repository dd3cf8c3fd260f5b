#pragma once
// The signals a BBS host sends a door. None of them ends the door on the spot: each is noted, and
// the door acts on it at its next checkpoint, so that no write is cut off half-way and the
// terminal modes are always put back.
namespace platform {

// Installs the handlers, once. SIGHUP (the caller's line hung up) and SIGPIPE (nobody reads the
// caller's output any more) mark the caller as gone; SIGTERM asks the door to end. The handlers
// interrupt a wait (no SA_RESTART), so the door sees the signal at once.
void InstallSignalHandlers();

// Whether SIGHUP or SIGPIPE has arrived: the caller's line then reports the carrier lost.
bool CallerGoneSignalled();
// Whether SIGTERM has arrived.
bool TerminationSignalled();

}  // namespace platform
