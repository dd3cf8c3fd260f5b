#pragma once
// Where the door's standard error goes, so that nothing meant for the sysop reaches the caller.
#include <vector>

namespace platform {

// Whether standard error is the same open file, terminal, pipe or socket as one of the descriptors
// (those that are not open count for nothing).
bool StandardErrorGoesTo(const std::vector<int>& descriptors);

}  // namespace platform
