#pragma once
// Whether the caller's terminal speaks UTF-8, asked of the terminal itself: the door sends the three
// bytes of one box-drawing character in UTF-8 from the start of a row and asks where the cursor is
// (ESC [6n). A UTF-8 terminal shows one character and answers column 2; a code page 437 terminal
// shows three and answers column 4. No answer within the patience is code page 437. What the probe
// showed is erased again.
#include <chrono>
#include <functional>
#include <string>

#include "platform/system/waiter.h"
#include "platform/line/caller_line.h"

namespace platform {

struct CharsetAnswer {
    bool utf8 = false;
    // What the caller typed while the door waited for the answer, in order, the answer taken out.
    std::string typed;
};

using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;

// Asks on `line` and waits on `waiter` at most `patienceMs` by `now`, looking at the host's signals
// at least every 100 ms whatever the caller sends. The host's request to end (SIGTERM) throws
// WaitInterrupted; a caller who hangs up ends the wait with code page 437, and the door finds the
// carrier lost at its next look.
CharsetAnswer AskCallersCharset(CallerLine& line, Waiter& waiter, const SteadyNow& now, int patienceMs = 2000);

}  // namespace platform
