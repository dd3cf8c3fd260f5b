#pragma once
// Everything the door reaches of the machine, handed to it as one bundle so that a test can build
// a whole door around a scripted platform.
#include "platform/system/clock.h"
#include "platform/system/shell.h"
#include "platform/system/system_log.h"
#include "platform/system/waiter.h"
#include "platform/line/caller_line.h"
#include "platform/terminal/console.h"

namespace platform {

struct Platform {
    Console& console;
    Clock& clock;
    LineOpener& lines;
    Shell& shell;
    Waiter& waiter;
    SystemLog& log;
};

}  // namespace platform
