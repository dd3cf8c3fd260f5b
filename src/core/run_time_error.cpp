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

}  // namespace core
