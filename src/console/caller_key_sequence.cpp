#include "console/caller_key_sequence.h"

namespace console {
namespace {

constexpr std::uint8_t kEscape = 27;

bool IsParameterOrIntermediate(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x3F; }
bool IsFinal(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
bool IsPrintable(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; }

}  // namespace

std::optional<std::uint8_t> CallerCharacter(core::KeySequence& sequence, std::uint8_t byte) {
    using core::KeySequence;
    switch (sequence) {
    case KeySequence::None:
        break;
    case KeySequence::Escape:
        if (byte == '[') {
            sequence = KeySequence::Opened;
            return std::nullopt;
        }
        if (byte == 'O') {
            sequence = KeySequence::SingleShift;
            return std::nullopt;
        }
        break;  // the ESC alone is dropped; this byte is read as it is
    case KeySequence::Opened:
        // A Linux console's F1 to F5: ESC [ [ and one letter.
        if (byte == '[') {
            sequence = KeySequence::LinuxFunctionKey;
            return std::nullopt;
        }
        [[fallthrough]];
    case KeySequence::Parameters:
        if (IsParameterOrIntermediate(byte)) {
            sequence = KeySequence::Parameters;
            return std::nullopt;
        }
        if (IsFinal(byte)) {
            sequence = KeySequence::None;
            return std::nullopt;
        }
        break;  // no sequence after all: what came of it is dropped, and this byte is read afresh
    case KeySequence::LinuxFunctionKey:
    case KeySequence::SingleShift:
        if (IsPrintable(byte)) {
            sequence = KeySequence::None;
            return std::nullopt;
        }
        break;
    }
    sequence = KeySequence::None;
    if (byte == kEscape) {
        sequence = KeySequence::Escape;
        return std::nullopt;
    }
    return byte;
}

}  // namespace console
