#include "failure/handle_run_time_error.h"

#include <unistd.h>

#include <vector>

#include "platform/system/standard_error.h"
#include "platform/system/system_error.h"
#include "platform/system/text_file.h"
#include "core/door.h"
#include "core/end_call.h"
#include "core/program_identity.h"
#include "core/run_time_error.h"
#include "console/call_clock.h"
#include "console/close_door.h"
#include "console/output.h"

namespace failure {
namespace {

const char* const kErrorLogPath = core::kErrorLogName;
// What a caller whose call could not start is told: plain, for any terminal, and the same whatever failed.
const char* const kCannotStartNotice = "Norvika Door cannot start; the sysop has been told.\r\n";

// A step of the handler that fails is skipped; the handler carries on.
template <typename Step>
void Attempt(Step step) {
    // Only these two kinds are swallowed; an exception of another type still leaves the handler.
    try {
        step();
    } catch (const core::RunTimeError&) {
    } catch (const platform::SystemError&) {
    }
}

// Whether standard error is the caller's line, or would be once it is open: what goes there would
// reach the caller.
bool StandardErrorIsCallersLine(const core::Door& door) {
    std::vector<int> line;
    if (door.callerChannel) line.push_back(door.callerChannel->waitDescriptor());
    // Standard input and output count as the caller's line even when no channel exists yet.
    if (door.platform.lines.mayOpenStdio()) line.insert(line.end(), {STDIN_FILENO, STDOUT_FILENO});
    return platform::StandardErrorGoesTo(line);
}

}  // namespace

std::string MessageFor(int errorNumber) {
    switch (errorNumber) {
    case core::kFileNotFound: return "File not found";
    case core::kBadFileName: return "Bad file name specified";
    case core::kPermissionDenied: return "Permission denied";
    default: return "";
    }
}

std::string ErrorLogLine(const std::string& programName, int errorNumber, int errorLocation,
                         const std::string& dateText, const std::string& timeText) {
    return programName + " ERROR " + std::to_string(errorNumber) + " at line " + std::to_string(errorLocation) +
           " on " + dateText + " at " + timeText + "\r\n";
}

std::string SystemLogLine(int errorNumber, int errorLocation, const std::string& detail) {
    std::string line = "ERROR " + std::to_string(errorNumber) + " at line " + std::to_string(errorLocation);
    std::string message = MessageFor(errorNumber);
    if (!message.empty()) line += " (" + message + ")";
    if (!detail.empty()) line += ": " + detail;
    return line;
}

void HandleRunTimeError(core::Door& door, int errorNumber, int errorLocation, const std::string& detail) {
    // Set before the first step that can itself fail.
    door.failure.handling = true;
    std::string message = MessageFor(errorNumber);
    if (!message.empty()) {
        // WriteErrorLog prints outputText again on the console; for an unknown number it finds
        // there what was left before the failure.
        door.output.outputText = message;
        Attempt([&] { console::EndLine(door); });
    }
    WriteErrorLog(door, errorNumber, errorLocation, detail);
}

void WriteErrorLog(core::Door& door, int errorNumber, int errorLocation, const std::string& detail) {
    Attempt([&] {
        console::ConsolePrint(door, door.output.outputText);
        door.screen.newLine();
    });
    Attempt([&] { console::EndLine(door); });
    // programName is set late in start-up; a failure before it still names the program.
    std::string name = door.state.programName.empty() ? core::kProgramName : door.state.programName;
    Attempt([&] {
        platform::LocalTime now = door.platform.clock.now();
        platform::AppendToFile(kErrorLogPath, ErrorLogLine(name, errorNumber, errorLocation, console::DateText(now),
                                                           console::TimeText(now)));
    });
    std::string reason = SystemLogLine(errorNumber, errorLocation, detail);
    door.platform.log.error(reason);
    if (!StandardErrorIsCallersLine(door)) door.failure.reasonForStandardError = reason;
    // A call that failed before it opened the caller's line says nothing to the caller on it; where
    // the host already gave the line, the caller learns why the door went at once.
    if (!door.callerChannel && !door.state.isLocal && door.state.commandArg != "LOCAL")
        Attempt([&] {
            door.platform.lines.tellUnopenedLine(kCannotStartNotice, door.state.comPortName, door.state.handedOverLine);
        });
    door.failure.logWritten = true;
    if (door.state.programName.empty()) door.state.programName = name;
    Attempt([&] { console::CloseDoor(door, core::CallEnding::RunTimeError); });
    core::ShutDown(door, core::CallEnding::RunTimeError);
}

}  // namespace failure
