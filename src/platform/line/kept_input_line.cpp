/*
 * Serves kept bytes by advancing an index, then defers to the wrapped line.
 */
#include "platform/line/kept_input_line.h"

#include <algorithm>
#include <climits>

namespace platform {

int KeptInputLine::waiting() {
    // Bytes waiting on the wrapped line are not counted yet.
    if (keptHead_ < kept_.size()) return static_cast<int>(std::min<std::size_t>(kept_.size() - keptHead_, INT_MAX));
    return line().waiting();
}

std::uint8_t KeptInputLine::readOne() {
    if (keptHead_ < kept_.size()) return static_cast<std::uint8_t>(kept_[keptHead_++]);
    return line().readOne();
}

}  // namespace platform
