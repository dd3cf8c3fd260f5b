#include "platform/key_decoder.h"

#include <utility>

#include "platform/cp437.h"

namespace platform {
namespace {

constexpr unsigned char kEsc = 0x1B;
// Longer than any key sequence a terminal sends; a run of bytes past it is not a key.
constexpr std::size_t kLongestSequence = 32;
// The PC keyboard buffer holds a handful of keys and drops the rest; this one is roomier, but a
// flood (a paste into the sysop's terminal) must not grow it without end.
constexpr std::size_t kMostKeys = 256;
constexpr std::size_t kMostHotKeys = 16;

std::string Scan(int code) { return std::string(1, '\0') + static_cast<char>(code); }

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
    {"\x1bOP", Scan(59)}, {"\x1b[11~", Scan(59)}, {"\x1b[[A", Scan(59)},
    {"\x1bOQ", HotKey::F2}, {"\x1b[12~", HotKey::F2}, {"\x1b[[B", HotKey::F2},
    {"\x1bOR", Scan(61)}, {"\x1b[13~", Scan(61)}, {"\x1b[[C", Scan(61)},
    {"\x1bOS", Scan(62)}, {"\x1b[14~", Scan(62)}, {"\x1b[[D", Scan(62)},
    {"\x1b[15~", Scan(63)}, {"\x1b[[E", Scan(63)},
    {"\x1b[17~", Scan(64)},
    {"\x1b[18~", HotKey::F7},
    {"\x1b[19~", Scan(66)},
    {"\x1b[20~", Scan(67)},
    {"\x1b[21~", HotKey::F10},
    {"\x1b[23~", Scan(133)}, {"\x1b[24~", Scan(134)},
    // Alt+D is Meta-d. A terminal sends the same ESC D for Alt+Shift+D and for Alt+D with
    // Caps Lock on (the lock never reaches the program), so the Caps Lock combination is never
    // told apart here; it starts the same shell all the same.
    {"\x1b" "d", HotKey::AltD}, {"\x1b" "D", HotKey::AltShiftD},
    // A second key for each function-key hot key, for terminals that keep F-keys for themselves:
    // Alt+S (stats) for F2, Alt+C (chat) for F7, Alt+X (exit) for F10.
    {"\x1bs", HotKey::F2}, {"\x1bS", HotKey::F2},
    {"\x1b" "c", HotKey::F7}, {"\x1b" "C", HotKey::F7},
    {"\x1bx", HotKey::F10}, {"\x1bX", HotKey::F10},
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
    if (hotKeys_.size() < kMostHotKeys) hotKeys_.push_back(std::get<HotKey>(meaning));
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

std::optional<HotKey> KeyDecoder::takeHotKey() {
    if (hotKeys_.empty()) return std::nullopt;
    HotKey key = hotKeys_.front();
    hotKeys_.pop_front();
    return key;
}

}  // namespace platform
