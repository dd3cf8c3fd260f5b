#pragma once
// A call into the system that failed, in the system's own words: what was being done, on which
// path or device, and errno. The door decides what such a failure means for the call.
#include <stdexcept>
#include <string>

namespace platform {

struct SystemError : std::runtime_error {
    // What kind of step failed; the door tells a refused setting from a failing file by it.
    enum class Step { Open, Read, Write, Configure };

    SystemError(Step step, std::string doing, std::string path, int error);

    Step step;
    std::string doing;  // "open", "read", "set the line's modes", ...
    std::string path;   // the file or device, or empty
    int error;          // errno
};

}  // namespace platform
