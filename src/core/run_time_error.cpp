/*
 * Maps the errno of a failed system call to the door's failure numbers, and builds the door's
 * exception from a platform error with that number, its path and the errno kept.
 */
#include "core/run_time_error.h"

#include <cerrno>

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
    // A file that is busy for now counts as denied too.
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

// The step is looked at first because EINVAL alone would come out as kBadFileName, which is wrong
// for a line setting.
int FailureNumberFor(const platform::SystemError& error) {
    // A setting the line cannot take (a speed, a framing) is a bad port-open text.
    if (error.step == platform::SystemError::Step::Configure && error.error == EINVAL) return kBadPortSettings;
    return FailureNumberForErrno(error.error);
}

RunTimeError::RunTimeError(const platform::SystemError& error, int location)
    : std::runtime_error(error.what()),
      number(FailureNumberFor(error)),
      location(location),
      path(error.path),
      systemError(error.error) {}

}  // namespace core
