#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <utility>

#include "platform/system/cp437.h"

namespace platform {
namespace {

constexpr unsigned char kEsc = 0x1B;
// Longer than any key sequence a terminal sends; a run of bytes past it is not a key.
constexpr std::size_t kLongestSequence = 32;
// The PC keyboard buffer holds a handful of keys and drops the rest; this one is roomier, but a
// flood (a paste into the sysop's terminal) must not grow it without end.
constexpr std::size_t kMostKeys = 256;
constexpr std::size_t kMostTrappedKeys = 16;

std::string Scan(int code) { return std::string(1, '\0') + static_cast<char>(code); }
constexpr SpecialKey F(int number) { return SpecialKey::Function(number); }

struct Builtin {
    const char* sequence;
    KeyDecoder::Meaning meaning;
};

// What xterm and its kin, the VT220 and the Linux console send, in both cursor-key modes:
// whatever the key database says, these are what terminals are seen to send.
const Builtin kBuiltins[] = {
    {"\x7f", "\b"},
    {"\x1bOM", "\r"},  // the keypad's Enter in application mode
    {"\x1b[A", Scan(72)}, {"\x1bOA", Scan(72)},
    {"\x1b[B", Scan(80)}, {"\x1bOB", Scan(80)},
    {"\x1b[C", Scan(77)}, {"\x1bOC", Scan(77)},
    {"\x1b[D", Scan(75)}, {"\x1bOD", Scan(75)},
    {"\x1b[H", Scan(71)}, {"\x1bOH", Scan(71)}, {"\x1b[1~", Scan(71)}, {"\x1b[7~", Scan(71)},
    {"\x1b[F", Scan(79)}, {"\x1bOF", Scan(79)}, {"\x1b[4~", Scan(79)}, {"\x1b[8~", Scan(79)},
    {"\x1b[5~", Scan(73)}, {"\x1b[6~", Scan(81)},
    {"\x1b[2~", Scan(82)}, {"\x1b[3~", Scan(83)},
    {"\x1b[Z", Scan(15)},  // Shift+Tab
    {"\x1bOP", F(1)}, {"\x1b[11~", F(1)}, {"\x1b[[A", F(1)},
    {"\x1bOQ", F(2)}, {"\x1b[12~", F(2)}, {"\x1b[[B", F(2)},
    {"\x1bOR", F(3)}, {"\x1b[13~", F(3)}, {"\x1b[[C", F(3)},
    {"\x1bOS", F(4)}, {"\x1b[14~", F(4)}, {"\x1b[[D", F(4)},
    {"\x1b[15~", F(5)}, {"\x1b[[E", F(5)},
    {"\x1b[17~", F(6)}, {"\x1b[18~", F(7)}, {"\x1b[19~", F(8)}, {"\x1b[20~", F(9)}, {"\x1b[21~", F(10)},
    {"\x1b[23~", F(11)}, {"\x1b[24~", F(12)},
};

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

}  // namespace

KeyDecoder::KeyDecoder(bool utf8Terminal) : utf8Terminal_(utf8Terminal) {
    for (const Builtin& b : kBuiltins) learn(b.sequence, b.meaning);
}

void KeyDecoder::learn(std::string_view sequence, Meaning meaning) {
    if (sequence.empty()) return;
    auto first = static_cast<unsigned char>(sequence[0]);
    bool escapeSequence = first == kEsc && sequence.size() >= 2;
    bool controlByte = sequence.size() == 1 && IsControl(first) && first != kEsc;
    if (escapeSequence || controlByte) sequences_[std::string(sequence)] = std::move(meaning);
}

void KeyDecoder::trap(const std::vector<SpecialKey>& keys) {
    trapped_ = keys;
    std::erase_if(sequences_, [](const auto& entry) {
        const auto* key = std::get_if<SpecialKey>(&entry.second);
        return key != nullptr && !key->isFunction();
    });
    // Alt sends ESC before the letter (Meta-d).
    for (SpecialKey key : trapped_)
        if (!key.isFunction()) learn(std::string(1, static_cast<char>(kEsc)) + key.letter(), key);
}

bool KeyDecoder::trapped(SpecialKey key) const {
    return std::find(trapped_.begin(), trapped_.end(), key) != trapped_.end();
}

void KeyDecoder::feed(std::string_view bytes, Time now) {
    for (char c : bytes) {
        expire(now);
        feedByte(static_cast<unsigned char>(c), now);
    }
}

void KeyDecoder::feedByte(unsigned char byte, Time now) {
    lastByte_ = now;
    if (!pending_.empty()) return feedSequenceByte(byte);
    if (!utf8_.empty()) return feedUtf8Byte(byte);
    if (byte == kEsc) {
        pending_.assign(1, static_cast<char>(kEsc));
        return;
    }
    if (IsControl(byte)) {
        auto found = sequences_.find(std::string(1, static_cast<char>(byte)));
        if (found != sequences_.end()) return emit(found->second);
    }
    if (byte < 0x80 || !utf8Terminal_) return emitKey(std::string(1, static_cast<char>(byte)));
    // A UTF-8 lead byte; a stray continuation byte or an invalid lead is dropped.
    if (byte >= 0xC2 && byte <= 0xF4) {
        utf8_.assign(1, static_cast<char>(byte));
        utf8Length_ = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    }
}

void KeyDecoder::feedSequenceByte(unsigned char byte) {
    // Esc pressed twice: the first one was the key.
    if (pending_.size() == 1 && byte == kEsc) return emitKey("\x1b");
    std::string longer = pending_ + static_cast<char>(byte);
    auto found = sequences_.find(pending_);
    auto next = sequences_.lower_bound(longer);
    bool leadsSomewhere = next != sequences_.end() && next->first.starts_with(longer);
    if (found != sequences_.end() && !leadsSomewhere) {
        // A known sequence that waited for a longer one that did not come.
        Meaning meaning = found->second;
        pending_.clear();
        emit(meaning);
        return feedByte(byte, lastByte_);
    }
    if (pending_.size() >= 2 && !leadsSomewhere && (IsControl(byte) || byte >= 0x80)) {
        // No sequence goes on with this byte: what came so far is dropped, the byte is typed.
        pending_.clear();
        return feedByte(byte, lastByte_);
    }
    pending_ = std::move(longer);
    settleSequence();
}

// Ends the sequence under way when it is a known key or, unknown, when it is complete.
void KeyDecoder::settleSequence() {
    auto found = sequences_.find(pending_);
    bool longer = beginsLongerSequence();
    if (found != sequences_.end() && !longer) {
        Meaning meaning = found->second;
        pending_.clear();
        emit(meaning);
    } else if (!longer && (sequenceFinished() || pending_.size() >= kLongestSequence)) {
        pending_.clear();  // an unknown key: swallowed, never typed
    }
}

bool KeyDecoder::beginsLongerSequence() const {
    auto next = sequences_.upper_bound(pending_);
    return next != sequences_.end() && next->first.size() > pending_.size() && next->first.starts_with(pending_);
}

// Where an escape sequence ends by the terminal grammar: ESC [ parameters final (CSI), the
// Linux console's ESC [ [ letter, ESC O letter (SS3), or ESC and one character (Meta).
bool KeyDecoder::sequenceFinished() const {
    std::size_t size = pending_.size();
    if (size < 2) return false;
    char kind = pending_[1];
    if (kind == 'O') return size >= 3;
    if (kind != '[') return true;
    if (size >= 3 && pending_[2] == '[') return size >= 4;
    auto last = static_cast<unsigned char>(pending_.back());
    return size >= 3 && last >= 0x40 && last <= 0x7E;
}

void KeyDecoder::feedUtf8Byte(unsigned char byte) {
    if ((byte & 0xC0) != 0x80) {
        utf8_.clear();  // cut short: dropped
        return feedByte(byte, lastByte_);
    }
    utf8_.push_back(static_cast<char>(byte));
    if (utf8_.size() < utf8Length_) return;
    std::string character = Cp437FromUtf8(utf8_);
    utf8_.clear();
    // Characters that code page 437 lacks have no key to stand for.
    if (character.size() == 1 && character[0] != '?') emitKey(character);
}

void KeyDecoder::expire(Time now) {
    if (pending_.empty() && utf8_.empty()) return;
    if (now - lastByte_ < std::chrono::milliseconds(kSequenceWaitMs)) return;
    utf8_.clear();
    if (pending_.empty()) return;
    auto found = sequences_.find(pending_);
    if (pending_.size() == 1) {
        emitKey("\x1b");
    } else if (found != sequences_.end()) {
        emit(found->second);
    }
    pending_.clear();
}

int KeyDecoder::timeoutMs(Time now) const {
    if (pending_.empty() && utf8_.empty()) return -1;
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastByte_).count();
    return waited >= kSequenceWaitMs ? 0 : static_cast<int>(kSequenceWaitMs - waited);
}

void KeyDecoder::emit(const Meaning& meaning) {
    if (const auto* key = std::get_if<std::string>(&meaning)) return emitKey(*key);
    SpecialKey special = std::get<SpecialKey>(meaning);
    if (trapped(special)) {
        if (trappedKeys_.size() < kMostTrappedKeys) trappedKeys_.push_back(special);
    } else if (auto ordinary = OrdinaryKey(special)) {
        emitKey(std::move(*ordinary));
    }
}

void KeyDecoder::emitKey(std::string key) {
    if (keys_.size() < kMostKeys) keys_.push_back(std::move(key));
}

std::optional<std::string> KeyDecoder::takeKey() {
    if (keys_.empty()) return std::nullopt;
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

std::optional<SpecialKey> KeyDecoder::takeTrappedKey() {
    if (trappedKeys_.empty()) return std::nullopt;
    SpecialKey key = trappedKeys_.front();
    trappedKeys_.pop_front();
    return key;
}

}  // namespace platform
