#include "platform/line/telnet_line.h"

#include <algorithm>
#include <climits>

namespace platform {
void TelnetLine::write(std::string_view bytes) {
    escaped_.clear();
    TelnetProtocol::escape(bytes, escaped_);
    line().write(escaped_);
}

// Takes what the line holds now, through the protocol: one look, whatever it yields. Called once
// everything taken before has been read, so that what is kept is never more than the line holds at
// a time, and nothing is left with the line while no character is waiting here (the door waits on
// the line's descriptor only then). Bytes that are all negotiation yield nothing, and the door goes
// on to its wait, its checks and its clock: a caller who sends nothing else cannot hold it here.
void TelnetLine::take() {
    received_.clear();
    receivedHead_ = 0;
    int count = line().waiting();
    if (count <= 0) return;
    std::string bytes;
    std::string replies;
    bytes.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) bytes += static_cast<char>(line().readOne());
    protocol_.receive(bytes, received_, replies);
    if (!replies.empty()) line().write(replies);
}

int TelnetLine::waiting() {
    if (receivedHead_ == received_.size()) take();
    return static_cast<int>(std::min<std::size_t>(received_.size() - receivedHead_, INT_MAX));
}

std::uint8_t TelnetLine::readOne() {
    if (receivedHead_ == received_.size()) take();
    if (receivedHead_ == received_.size()) return 0;
    return static_cast<std::uint8_t>(received_[receivedHead_++]);
}

}  // namespace platform
