/*
 * Turns the reason a call ended into what is told outside the door: a number for the host and a
 * phrase to read. Both are lookups on the value alone, so neither needs a door that is still set
 * up.
 */
#include "core/call_ending.h"

namespace core {

int ExitStatusFor(CallEnding ending) {
    switch (ending) {
    case CallEnding::RunTimeError: return 1;
    case CallEnding::NoConfiguration:
    case CallEnding::NoTerminal: return 2;
    default: return 0;
    }
}

}  // namespace core

namespace core {

std::string DescribeEnding(CallEnding ending) {
    switch (ending) {
    case CallEnding::Quit: return "the caller quit through the main menu";
    case CallEnding::SentBack: return "the sysop sent the caller back to the BBS";
    case CallEnding::CarrierLost: return "the caller hung up";
    case CallEnding::Inactive: return "the caller typed nothing for too long";
    case CallEnding::TimeUp: return "the caller's time ran out";
    case CallEnding::EndRequested: return "the BBS host ended the call";
    case CallEnding::RunTimeError: return "a run-time error ended the call (door.ERR tells which)";
    case CallEnding::NoConfiguration: return "no configuration file was given";
    case CallEnding::NoTerminal: return "the local call had no terminal";
    }
    // Reached only by a value that is none of the enumerators, since each of them returns above.
    return "the call ended";
}

}  // namespace core
