/*
 * Compares standard error with each descriptor by fstat identity; if standard error cannot be
 * examined, the answer is false.
 */
#include "platform/system/standard_error.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool StandardErrorGoesTo(const std::vector<int>& descriptors) {
    struct stat errors {};
    if (::fstat(STDERR_FILENO, &errors) != 0) return false;
    for (int descriptor : descriptors) {
        struct stat other {};
        if (descriptor < 0 || ::fstat(descriptor, &other) != 0) continue;
        // Inode numbers repeat between file systems, so the device must match too.
        if (other.st_dev == errors.st_dev && other.st_ino == errors.st_ino) return true;
    }
    return false;
}

}  // namespace platform
