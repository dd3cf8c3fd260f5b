#pragma once
// Turns the bytes a terminal sends for its keys into keys as the PC keyboard gives them (one
// character, or 0 and the PC scan code) and presses of the special keys it has been told to trap.
// It reads nothing itself: the console feeds it bytes and the time they came, and asks it again
// when its wait for the rest of a key sequence is over.
#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/terminal/console.h"

namespace platform {

class KeyDecoder {
public:
    using Time = std::chrono::steady_clock::time_point;
    // What a key sequence stands for: an ordinary key or a special key.
    using Meaning = std::variant<std::string, SpecialKey>;

    // How long a lone ESC waits for the rest of a sequence before it counts as the Esc key.
    static constexpr int kSequenceWaitMs = 50;

    // utf8Terminal: the terminal sends UTF-8 for keys beyond ASCII (they become code page 437
    // where it has them); otherwise bytes above 127 are taken as they come.
    explicit KeyDecoder(bool utf8Terminal);

    // Teaches a sequence that the terminal's key database gives for a key; a learnt sequence
    // takes the place of the built-in one. Only sequences that start with ESC, or a single
    // control byte (a Backspace of 8 or 127), can be keys: anything else would hide typed text.
    void learn(std::string_view sequence, Meaning meaning);

    // The special keys whose presses are kept apart, for takeTrappedKey(), in place of those
    // trapped before. A function key that is not trapped is an ordinary key (0 and its scan
    // code). Alt with a letter is known only while it is trapped: otherwise its ESC and letter
    // are an unknown sequence, swallowed like any other.
    void trap(const std::vector<SpecialKey>& keys);

    void feed(std::string_view bytes, Time now);
    // Ends a sequence whose wait is over: a lone ESC becomes Esc (27).
    void expire(Time now);
    // Milliseconds until expire() has something to end, or -1 when nothing waits.
    int timeoutMs(Time now) const;

    std::optional<std::string> takeKey();
    std::optional<SpecialKey> takeTrappedKey();
    // Whether decoded keys, or presses of trapped keys, wait to be taken.
    bool holdsKeys() const { return !keys_.empty(); }
    bool holdsTrappedKeys() const { return !trappedKeys_.empty(); }

private:
    void feedByte(unsigned char byte, Time now);
    void feedSequenceByte(unsigned char byte);
    void feedUtf8Byte(unsigned char byte);
    void settleSequence();
    bool sequenceFinished() const;
    bool beginsLongerSequence() const;
    void emit(const Meaning& meaning);
    void emitKey(std::string key);
    bool trapped(SpecialKey key) const;

    bool utf8Terminal_;
    std::map<std::string, Meaning, std::less<>> sequences_;
    std::string pending_;   // an escape sequence under way
    std::string utf8_;      // a UTF-8 character under way
    std::size_t utf8Length_ = 0;
    Time lastByte_{};
    std::deque<std::string> keys_;
    std::vector<SpecialKey> trapped_;
    std::deque<SpecialKey> trappedKeys_;
};

}  // namespace platform
