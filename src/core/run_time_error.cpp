/*
 * Turns a failed system call into a RunTimeError whose constructor keeps the path and errno and
 * derives the failure number from errno and, in one case, the step that failed.
 */
#include "core/run_time_error.h"

#include <cerrno>
#include <cstring>

namespace core {

int FailureNumberForErrno(int error) {
    switch (error) {
    case ENOENT: return kFileNotFound;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ: return kBadFileName;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EWOULDBLOCK: return kPermissionDenied;
    case ENOSPC:
    case EDQUOT: return kDiskFull;
    case ENOTDIR: return kPathNotFound;
    case EISDIR: return kPathFileAccessError;
    case ENXIO:
    case ENODEV:
    case EBUSY: return kDeviceUnavailable;
    default: return kDeviceIoError;
    }
}

// EINVAL at any other step becomes kBadFileName, so the Configure case has to be tested before the
// general mapping.
int FailureNumberFor(const platform::SystemError& error) {
    // A setting the line cannot take (a speed, a framing) is a bad port-open text.
    if (error.step == platform::SystemError::Step::Configure && error.error == EINVAL) return kBadPortSettings;
    return FailureNumberForErrno(error.error);
}

std::string WithSystemReason(const RunTimeError& failure) {
    std::string text = failure.what();
    if (failure.systemError == 0) return text;
    std::string reason = std::strerror(failure.systemError);
    // The message may already end in the reason, as the constructor takes it from the
    // SystemError's own text; without this test the reason would appear twice.
    return text.ends_with(reason) ? text : text + ": " + reason;
}

RunTimeError::RunTimeError(const platform::SystemError& error, int location)
    : std::runtime_error(error.what()),
      number(FailureNumberFor(error)),
      location(location),
      path(error.path),
      systemError(error.error) {}

}  // namespace core
