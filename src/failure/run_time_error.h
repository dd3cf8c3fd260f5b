#pragma once
// A failing step travels to the one handler as this exception, with its failure number and the
// location code of the stretch of the door it belongs to.
#include <stdexcept>
#include <string>

namespace failure {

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

// Location codes by stretch of code.
enum LocationCode : int {
    kLocationUnknown = -1,
    kLocationFirstSteps = 0,
    kLocationCallerSetup = 2,
    kLocationControlSetup = 3,
    kLocationDoor = 9,
};

struct RunTimeError : std::runtime_error {
    RunTimeError(int number, std::string what, int location = kLocationUnknown)
        : std::runtime_error(std::move(what)), number(number), location(location) {}
    int number;
    int location;
};

// The failure number of a failed system call on a file, from its errno.
int FailureNumberForErrno(int error);

}  // namespace failure
