#pragma once
// Every way a call ends, and the exit status each gives the host.
#include <string>

namespace core {

enum class CallEnding {
    Quit,              // the caller left through the main menu
    SentBack,          // the sysop's F10
    CarrierLost,       // the caller hung up, or the line stopped taking output
    Inactive,          // no key for the inactivity limit
    TimeUp,            // the caller's time limit
    EndRequested,      // the host asked the door to end, or the sysop's terminal of a local call went
    RunTimeError,      // through the run-time error handler
    NoConfiguration,   // an empty command line: nothing was set up
    NoTerminal,        // a local call started without any terminal: nothing was set up
};

// 0 for every ending of a call, 1 after the run-time error handler, 2 for an empty command line
// and for a local call without a terminal.
int ExitStatusFor(CallEnding ending);

// How the call ended, in words for a console attached from elsewhere.
std::string DescribeEnding(CallEnding ending);

// Unwinds the door to its entry point: the call is over, for the reason given.
struct CallEnded {
    CallEnding reason;
};

}  // namespace core
