#pragma once
// A failing step travels to the one handler as this exception, with its failure number and the
// location code of the stretch of the door it belongs to.
#include <stdexcept>
#include <string>

#include "platform/system/system_error.h"

namespace core {

// Failure numbers. 53, 57, 64 and 70 carry the meanings the handler knows; the others are our own
// fixed numbering, listed in the README.
enum FailureNumber : int {
    kRateCodeOutOfRange = 39,
    kBadPortSettings = 52,
    kFileNotFound = 53,
    kFileAlreadyOpen = 55,  // a file to be written that is one the door reads, under any name
    kDeviceIoError = 57,
    kDiskFull = 61,
    kInputPastEndOfFile = 62,
    kBadFileName = 64,
    kDeviceUnavailable = 68,
    kPermissionDenied = 70,
    kPathFileAccessError = 75,
    kPathNotFound = 76,
};

// The error log, in the door's working directory: the handler appends a line a failure, and no
// bulletin or page is ever written onto it.
inline constexpr const char* kErrorLogName = "door.ERR";

// Location codes by stretch of code.
enum LocationCode : int {
    kLocationUnknown = -1,
    kLocationFirstSteps = 0,
    kLocationCallerSetup = 2,
    kLocationControlSetup = 3,
    kLocationDoor = 9,
};

// A failure of the door, with what its sysop needs to act on it: what was being done, on which
// path, and the system's reason (errno, or 0 when the door itself refused).
struct RunTimeError : std::runtime_error {
    RunTimeError(int number, std::string what, int location = kLocationUnknown)
        : std::runtime_error(std::move(what)), number(number), location(location) {}
    // A failed system call, numbered as the door numbers failures.
    explicit RunTimeError(const platform::SystemError& error, int location = kLocationUnknown);

    int number;
    int location;
    std::string path;
    int systemError = 0;
};

// What failed, with the system's reason after it ("www/index.html: No such file or directory")
// when the system gave one and the words do not already end in it.
std::string WithSystemReason(const RunTimeError& failure);

// The failure number of a failed system call on a file, from its errno.
int FailureNumberForErrno(int error);
// The failure number of a failed step of the platform: the one place where the system's words
// become the door's numbers.
int FailureNumberFor(const platform::SystemError& error);

}  // namespace core
