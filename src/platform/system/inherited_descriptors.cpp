/*
 * Lists the descriptors above standard error from /proc/self/fd or, failing that, by probing each
 * number up to a limit. Take marks those still open close-on-exec and sorts them, which the binary
 * search in holds needs. closeAllBut leaves at most one entry, so the order survives it.
 */
#include "platform/system/inherited_descriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace platform {
namespace {

// Without /proc the door looks at every number up to its limit of open files, but no further.
constexpr long kLongestLook = 65536;

bool IsOpen(int descriptor) { return ::fcntl(descriptor, F_GETFD) >= 0; }

// Nothing when /proc is not there to be read.
std::optional<std::vector<int>> ListedInProc() {
    std::vector<int> found;
    DIR* listing = ::opendir("/proc/self/fd");
    if (listing == nullptr) return std::nullopt;
    int own = ::dirfd(listing);
    while (dirent* entry = ::readdir(listing)) {
        char* end = nullptr;
        long number = std::strtol(entry->d_name, &end, 10);
        // The entries "." and ".." are not numbers and drop out here.
        if (end == entry->d_name || *end != '\0') continue;
        // The listing's own descriptor is left out: closedir ends it, and its number may later
        // belong to something the door opens itself.
        if (number > STDERR_FILENO && number != own) found.push_back(static_cast<int>(number));
    }
    ::closedir(listing);
    return found;
}

std::vector<int> LookedAtOneByOne() {
    std::vector<int> found;
    rlimit limit{};
    long highest = kLongestLook;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        highest = std::min<long>(highest, static_cast<long>(limit.rlim_cur));
    // With a limit of 1024 this probes 3 to 1023; with no limit, 3 to 65535.
    for (long number = STDERR_FILENO + 1; number < highest; ++number)
        if (IsOpen(static_cast<int>(number))) found.push_back(static_cast<int>(number));
    return found;
}

}  // namespace

InheritedDescriptors InheritedDescriptors::Take() {
    std::optional<std::vector<int>> listed = ListedInProc();
    std::vector<int> found = listed ? std::move(*listed) : LookedAtOneByOne();
    std::vector<int> open;
    for (int descriptor : found) {
        int flags = ::fcntl(descriptor, F_GETFD);
        if (flags < 0) continue;
        ::fcntl(descriptor, F_SETFD, flags | FD_CLOEXEC);
        open.push_back(descriptor);
    }
    std::sort(open.begin(), open.end());
    return InheritedDescriptors(std::move(open));
}

bool InheritedDescriptors::holds(int descriptor) const {
    // The number may have been closed elsewhere since Take, so being in the list is not enough.
    return std::binary_search(descriptors_.begin(), descriptors_.end(), descriptor) && IsOpen(descriptor);
}

void InheritedDescriptors::closeAllBut(int keep) {
    std::vector<int> kept;
    for (int descriptor : descriptors_) {
        if (descriptor == keep) {
            kept.push_back(descriptor);
            continue;
        }
        ::close(descriptor);
    }
    descriptors_ = std::move(kept);
}

}  // namespace platform
