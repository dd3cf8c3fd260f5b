#pragma once
// The caller's line for a caller whose terminal speaks UTF-8 (NORVIKA_CALLER_CHARSET=utf-8): code
// page 437 goes out as the matching UTF-8 characters, and typed UTF-8 characters that code page
// 437 has come in as their byte. The door itself goes on in code page 437; the line it wraps
// carries the bytes. For a host that converts the door's output for the caller itself but passes
// on what the caller types as it is (NORVIKA_CALLER_CHARSET=utf-8-input), only the typing is
// converted.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/line/line_layer.h"

namespace platform {

// Which way the line converts: both, or only what the caller types (the host converts the rest).
enum class Utf8Way { BothWays, TypedOnly };

class Utf8Line final : public LineLayer {
public:
    explicit Utf8Line(std::unique_ptr<CallerLine> line, Utf8Way way = Utf8Way::BothWays)
        : LineLayer(std::move(line)), way_(way) {}

    // Both ways: ASCII goes as it is, control codes and escape sequences included; bytes 127 to
    // 255 go as their characters in UTF-8. Typed only: every byte goes as it is.
    void write(std::string_view bytes) override;
    // ASCII comes as it is. A UTF-8 character that code page 437 has comes as its byte, but for the
    // house (U+2302), whose byte 127 is the Delete key; it and any other character are dropped.
    // Bytes that are no UTF-8 are dropped both ways; typed only, each comes as itself, the code
    // page 437 character a terminal without UTF-8 typed. A character cut off by the end of what has
    // come is completed by what comes next.
    int waiting() override;
    std::uint8_t readOne() override;

private:
    void take();
    void decode(std::uint8_t byte);
    // The bytes of a character that turned out to be no UTF-8: dropped, or typed only taken as
    // they are.
    void refuse(std::string_view bytes);

    Utf8Way way_;
    std::string pending_;    // the bytes of the character being put together

    std::string received_;  // code page 437 bytes not read yet, from receivedHead_
    std::size_t receivedHead_ = 0;
    char32_t code_ = 0;      // the character being put together
    int continuations_ = 0;  // continuation bytes still to come for it
    char32_t least_ = 0;     // the least code its length may carry (no overlong forms)
    std::string encoded_;
};

}  // namespace platform
