#pragma once
// The signals a BBS host sends a door. None of them ends the door on the spot: each is noted, and
// the door acts on it at its next checkpoint, so that no write is cut off half-way and the
// terminal modes are always put back.
namespace platform {

// Installs the handlers, once. SIGHUP (the caller's line hung up) and SIGPIPE (nobody reads the
// caller's output any more) mark the caller as gone; SIGTERM asks the door to end, and so do SIGINT
// and SIGQUIT unless they were ignored when the door started (a host that starts the door in the
// background may ignore them on purpose). The handlers interrupt a wait (no SA_RESTART), so the
// door sees the signal at once. The other signals that would end the door are left to the
// terminal rescue (terminal_rescue.h).
void InstallSignalHandlers();

// A descriptor that becomes readable when one of these signals arrives (-1 before the handlers are
// installed), so that a wait cannot miss a signal that came just before it began; and emptying it.
int SignalWakeDescriptor();
void ClearSignalWake();

// Whether SIGHUP or SIGPIPE has arrived: the caller's line then reports the carrier lost.
bool CallerGoneSignalled();
// Whether SIGTERM (or SIGINT, SIGQUIT) has arrived.
bool TerminationSignalled();

// Whether SIGWINCH (the size of the controlling terminal changed) has arrived since the last call,
// which forgets it. The handler restarts what it interrupts but the wait, which it wakes.
bool TakeTerminalResized();

}  // namespace platform
