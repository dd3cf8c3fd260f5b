#pragma once
// The caller's line for a caller whose terminal speaks UTF-8 (NORVIKA_CALLER_CHARSET=utf-8): code
// page 437 goes out as the matching UTF-8 characters, and typed UTF-8 characters that code page
// 437 has come in as their byte. The door itself goes on in code page 437; the line it wraps
// carries the bytes.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/line/line_layer.h"

namespace platform {

class Utf8Line final : public LineLayer {
public:
    using LineLayer::LineLayer;

    // ASCII goes as it is, control codes and escape sequences included; bytes 127 to 255 go as
    // their characters in UTF-8.
    void write(std::string_view bytes) override;
    // ASCII comes as it is. A UTF-8 character that code page 437 has comes as its byte, but for the
    // house (U+2302), whose byte 127 is the Delete key; it, any other character, and bytes that are
    // no UTF-8, are dropped. A character cut off by the end of what
    // has come is completed by what comes next.
    int waiting() override;
    std::uint8_t readOne() override;

private:
    void take();
    void decode(std::uint8_t byte);

    std::string received_;  // code page 437 bytes not read yet, from receivedHead_
    std::size_t receivedHead_ = 0;
    char32_t code_ = 0;      // the character being put together
    int continuations_ = 0;  // continuation bytes still to come for it
    char32_t least_ = 0;     // the least code its length may carry (no overlong forms)
    std::string encoded_;
};

}  // namespace platform
