#include "platform/system/inherited_descriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

namespace platform {
namespace {

// The low numbers are asked all at once, with one poll(): what answers is open.
constexpr int kAskedAtOnce = 64;
constexpr int kFirstAsked = STDERR_FILENO + 1;
constexpr int kPastAsked = kFirstAsked + kAskedAtOnce;
// Free numbers among them enough for every descriptor the door opens before it closes what it
// inherited; with fewer, the door lists them all instead.
constexpr int kRoomForOwn = 16;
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

// Every descriptor listed, each marked close-on-exec on its own.
std::vector<int> EveryOneListed() {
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
    return open;
}

// The open ones of the low numbers, or nothing when there is too little room left among them
// (or poll() cannot ask so many).
std::optional<std::vector<int>> OpenAmongTheLow() {
    std::array<pollfd, kAskedAtOnce> asked{};
    for (int i = 0; i < kAskedAtOnce; ++i) asked[static_cast<std::size_t>(i)] = pollfd{kFirstAsked + i, 0, 0};
    if (::poll(asked.data(), asked.size(), 0) < 0) return std::nullopt;
    std::vector<int> open;
    for (const pollfd& one : asked)
        if (!(one.revents & POLLNVAL)) open.push_back(one.fd);
    if (kAskedAtOnce - static_cast<int>(open.size()) < kRoomForOwn) return std::nullopt;
    return open;
}

}  // namespace

InheritedDescriptors InheritedDescriptors::Take() {
    // Three calls where a listing of /proc costs a dozen and a file system's work for each entry:
    // all marked close-on-exec at once, the low ones asked at once, and the rest left to ranges.
    if (::close_range(kFirstAsked, ~0U, CLOSE_RANGE_CLOEXEC) == 0) {
        if (std::optional<std::vector<int>> low = OpenAmongTheLow()) return InheritedDescriptors(std::move(*low), kPastAsked);
    }
    return InheritedDescriptors(EveryOneListed());
}

bool InheritedDescriptors::holds(int descriptor) const {
    if (allOpenFrom_ >= 0 && descriptor >= allOpenFrom_) return IsOpen(descriptor);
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
    if (allOpenFrom_ >= 0) {
        auto from = static_cast<unsigned>(allOpenFrom_);
        if (keep >= allOpenFrom_) {
            if (keep > allOpenFrom_) ::close_range(from, static_cast<unsigned>(keep) - 1, 0);
            ::close_range(static_cast<unsigned>(keep) + 1, ~0U, 0);
            if (IsOpen(keep)) kept.push_back(keep);
        } else {
            ::close_range(from, ~0U, 0);
        }
        allOpenFrom_ = -1;
    }
    descriptors_ = std::move(kept);
}

}  // namespace platform
