#pragma once
// A copy of the door that another user can run. The build folder may be one that other users cannot
// enter (a clone in root's home, mode 0700): a test that starts the door as another user starts this
// copy, made in a fresh folder that every user may enter.
#include <sys/types.h>

#include <string>

#include "e2e/temporary_directory.h"

namespace e2e {

class DoorCopy {
public:
    explicit DoorCopy(uid_t user);
    DoorCopy(const DoorCopy&) = delete;
    DoorCopy& operator=(const DoorCopy&) = delete;

    // Whether the user can run the copy; when not, why() says what stood in the way.
    bool runnable() const { return why_.empty(); }
    const std::string& why() const { return why_; }
    const std::string& path() const { return path_; }

private:
    TemporaryDirectory folder_;
    std::string path_;
    std::string why_;
};

}  // namespace e2e
