#include "platform/line/utf8_line.h"

#include <algorithm>
#include <climits>

#include "platform/system/cp437.h"

namespace platform {
namespace {

constexpr std::uint8_t kDelete = 127;

}  // namespace

void Utf8Line::write(std::string_view bytes) {
    if (way_ == Utf8Way::TypedOnly) {
        line().write(bytes);
        return;
    }
    encoded_.clear();
    for (char c : bytes) {
        auto byte = static_cast<std::uint8_t>(c);
        if (byte < 127) encoded_ += c;
        else AppendCp437AsUtf8(encoded_, byte);
    }
    line().write(encoded_);
}

void Utf8Line::refuse(std::string_view bytes) {
    if (way_ == Utf8Way::TypedOnly) received_ += bytes;
}

void Utf8Line::decode(std::uint8_t byte) {
    if (continuations_ > 0) {
        if ((byte & 0xC0) == 0x80) {
            pending_ += static_cast<char>(byte);
            code_ = (code_ << 6) | (byte & 0x3F);
            if (--continuations_ > 0) return;
            bool valid = code_ >= least_ && code_ <= 0x10FFFF && !(code_ >= 0xD800 && code_ <= 0xDFFF);
            if (!valid) return refuse(pending_);
            // Code page 437's 127, the house, is the Delete key on the line: a typed character never
            // erases, so it is dropped as one the code page lacks.
            std::optional<std::uint8_t> known = Cp437FromUnicode(code_);
            if (known && *known != kDelete) received_ += static_cast<char>(*known);
            return;
        }
        // Cut short: what was put together is no character, and the byte starts afresh.
        continuations_ = 0;
        refuse(pending_);
    }
    pending_.assign(1, static_cast<char>(byte));
    if (byte < 0x80) {
        received_ += static_cast<char>(byte);
    } else if (byte >= 0xC2 && byte <= 0xDF) {
        code_ = byte & 0x1F;
        continuations_ = 1;
        least_ = 0x80;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        code_ = byte & 0x0F;
        continuations_ = 2;
        least_ = 0x800;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        code_ = byte & 0x07;
        continuations_ = 3;
        least_ = 0x10000;
    } else {
        // A stray continuation byte, or a lead no UTF-8 character has.
        refuse(pending_);
    }
}

// Takes what the line holds now, in one look (see TelnetLine::take()): characters code page 437
// does not have, and bytes that are no UTF-8, yield nothing and hold nobody up.
void Utf8Line::take() {
    received_.clear();
    receivedHead_ = 0;
    int count = line().waiting();
    for (int i = 0; i < count; ++i) decode(line().readOne());
}

int Utf8Line::waiting() {
    if (receivedHead_ == received_.size()) take();
    return static_cast<int>(std::min<std::size_t>(received_.size() - receivedHead_, INT_MAX));
}

std::uint8_t Utf8Line::readOne() {
    if (receivedHead_ == received_.size()) take();
    if (receivedHead_ == received_.size()) return 0;
    return static_cast<std::uint8_t>(received_[receivedHead_++]);
}

}  // namespace platform
