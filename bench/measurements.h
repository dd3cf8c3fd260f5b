#pragma once
// The measurements of `make bench`, each adding its rows to the table.
#include "table.h"

namespace bench {

// A local door, a remote door and 64 remote doors waiting at a prompt for ten seconds.
void MeasureIdleDoors(Table& table);
// Keystroke to echo for a caller on a pty, beside a plain program that echoes a pty.
void MeasureEchoLatency(Table& table);
// Keystroke to echo for a telnet caller whose socket a host hands over, beside a plain socket echo.
void MeasureTelnetEcho(Table& table);
// Start-up to the caller's first byte, beside starting /bin/true.
void MeasureStartUp(Table& table);
// Start-up, peak resident memory, hang-up to exit and the system calls of a keystroke, beside
// the floor: a plain program started as the door is that echoes its line.
void MeasureFloor(Table& table);
// A caller sending as fast as the line goes: the door's CPU time per megabyte of input.
void MeasureCallerInput(Table& table);
// Write calls to the caller's line for one main-menu screen.
void MeasureMenuWrites(Table& table);
// A caller going round the menus 10,000 times.
void MeasureSoak(Table& table);
// Sixteen nodes adding to one directory at once; a node exporting while others add.
void MeasureManyNodes(Table& table);
// --list, --import and --export --html of 999 entries, beside starting /bin/true.
void MeasureDirectoryCommands(Table& table);
// Doors listening for a console, a console attached and idle, the echo with a console attached.
void MeasureAttachedConsoles(Table& table);
// The attached console's keystroke to its own echo, beside the caller's keystroke on the same door.
void MeasureConsoleEcho(Table& table);
// --nodes among 64 idle calls, beside --nodes with one.
void MeasureNodesListing(Table& table);
// --probe of 999 boards on loopback, half of them refusing.
void MeasureProbe(Table& table);

}  // namespace bench
