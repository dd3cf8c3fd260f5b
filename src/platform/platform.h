#pragma once
// Everything the door reaches of the machine, handed to it as one bundle so that a test can build
// a whole door around a scripted platform.
#include "platform/caller_line.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/shell.h"
#include "platform/system_log.h"
#include "platform/waiter.h"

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
