#pragma once
// One plain line for a caller whose line the door never opened: sent on the caller's descriptor as
// it is, before the door goes, without taking the line over.
#include <chrono>
#include <string_view>

namespace platform {

// Sends `text` on the descriptor byte for byte (a terminal's output processing held off for it and
// put back), as much of it as the descriptor takes within `patience`; never waits longer, and
// leaves the descriptor's modes as they were.
void SendPlainNotice(int descriptor, std::string_view text, std::chrono::milliseconds patience);

}  // namespace platform
