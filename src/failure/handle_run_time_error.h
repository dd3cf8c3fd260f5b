#pragma once
// The one handler of run-time failures and its log file "door.ERR".
#include <string>

namespace core { struct Door; }

namespace failure {

// detail: what was being done, on which path, and the system's reason, for the system log only.
[[noreturn]] void HandleRunTimeError(core::Door& door, int errorNumber, int errorLocation,
                                     const std::string& detail = {});
[[noreturn]] void WriteErrorLog(core::Door& door, int errorNumber, int errorLocation, const std::string& detail = {});
// The line the system log gets: the door.ERR line's words with the detail after them.
std::string SystemLogLine(int errorNumber, int errorLocation, const std::string& detail);

// The message the handler shows for a failure it knows, or empty.
std::string MessageFor(int errorNumber);
// One line of "door.ERR", CR LF included.
std::string ErrorLogLine(const std::string& programName, int errorNumber, int errorLocation,
                         const std::string& dateText, const std::string& timeText);

}  // namespace failure
