/*
 * Keeps one process-wide list of file identities read by fstat(), added to by claims and emptied
 * by a release, and compares other descriptors with it.
 */
#include "platform/system/caller_device.h"

#include <sys/stat.h>

#include <vector>

namespace platform {
namespace {

struct DeviceId {
    dev_t device;
    ino_t inode;
    dev_t special;
};

std::vector<DeviceId>& Claimed() {
    static std::vector<DeviceId> claimed;
    return claimed;
}

bool Identify(int descriptor, DeviceId& id) {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) return false;
    id = DeviceId{info.st_dev, info.st_ino, info.st_rdev};
    return true;
}

}  // namespace

void ClaimForCaller(int descriptor) {
    DeviceId id{};
    // A descriptor fstat() rejects is dropped silently, leaving the list unchanged.
    if (Identify(descriptor, id)) Claimed().push_back(id);
}

void ClaimForCaller(const struct stat& found) { Claimed().push_back(DeviceId{found.st_dev, found.st_ino, found.st_rdev}); }

void ReleaseCallerClaims() { Claimed().clear(); }

bool ClaimedByCaller(int descriptor) {
    DeviceId id{};
    if (!Identify(descriptor, id)) return false;
    for (const DeviceId& c : Claimed()) {
        if (c.device == id.device && c.inode == id.inode) return true;
        // Two nodes of one device differ in inode but share st_rdev; zero is skipped, or unrelated
        // files and pipes would match.
        if (c.special != 0 && c.special == id.special) return true;
    }
    return false;
}

}  // namespace platform
