#pragma once
// The real Linux parts of the platform.
#include <memory>

#include "platform/system/shell.h"
#include "platform/line/caller_line.h"
#include "platform/terminal/console.h"

namespace platform {

// The sysop's console: the controlling terminal through ncurses, or headless when there is none,
// when it is the caller's line, or when NORVIKA_CONSOLE=none; it decides when it first draws.
// stdioMayBeCallersLine: the line opener may open the caller's line on stdio (see LineOpener).
std::unique_ptr<Console> MakeConsole(bool stdioMayBeCallersLine);
// Opens port-open texts onto the devices NORVIKA_COM1 and NORVIKA_COM2 name, or stdio, and the
// descriptors a host hands over, in the caller's character set (NORVIKA_CALLER_CHARSET). It takes
// note of the descriptors the door inherited: make it before the door opens anything of its own.
std::unique_ptr<LineOpener> MakeLineOpener();
// Refuses a NORVIKA_CALLER_CHARSET the line opener does not know (SystemError), as opening does.
void CheckCallerCharacterSet();
// The sysop's $SHELL, else /bin/sh, on the console's terminal.
std::unique_ptr<Shell> MakeShell(Console& console);

}  // namespace platform
