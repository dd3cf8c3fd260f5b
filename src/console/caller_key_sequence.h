#pragma once
// The keys of a caller's terminal that are not text: cursor, editing and function keys arrive as
// control sequences, ESC "[" with parameters and a final byte or ESC "O" and one byte, which line
// input drops whole. An ESC before anything else is dropped alone, and the byte after it is text.
#include <cstdint>
#include <optional>

#include "core/door.h"

namespace console {

// Takes the next byte from the caller's line through the sequence under way: the character it
// gives line input, or nothing when the byte is part of a key's sequence.
std::optional<std::uint8_t> CallerCharacter(core::KeySequence& sequence, std::uint8_t byte);

}  // namespace console
