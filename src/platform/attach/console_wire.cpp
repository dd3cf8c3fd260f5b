/*
 * Turns the messages between a door and an attaching terminal into bytes and back. A message is a
 * type byte, a two-byte length and a body; Frame builds it, and MessageReader takes bytes in
 * whatever pieces they arrive and gives back whole messages. The body builders and their parsers
 * are pairs that must agree byte for byte on order and width, so a change to one needs the same
 * change to the other. A parser returns nothing for a body that does not fit its layout exactly.
 */
#include "platform/attach/console_wire.h"

#include <algorithm>

namespace platform::wire {
namespace {

constexpr std::string_view kMark = "NVDC";
constexpr std::size_t kCells = kScreenRows * kScreenColumns;
// A character and a colour byte for each cell, then row, column and cursor flag at one byte each,
// then four bytes of bell count.
constexpr std::size_t kScreenBodySize = 2 * kCells + 3 + 4;

// A type added to the wire must fall in these ranges too, or the reader that receives it breaks
// off for good.
bool KnownType(std::uint8_t type) {
    return (type >= 1 && type <= 5) || (type >= 16 && type <= 21);
}

// Highest byte first: 300 in two bytes goes out as 1, 44. Bits above the given width are dropped
// silently.
void PutNumber(std::string& out, std::uint32_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// A caller's name or a directory; longer ones are cut.
constexpr std::size_t kLongestText = 1024;

void PutText(std::string& out, std::string_view text) {
    std::size_t length = std::min(text.size(), kLongestText);
    PutNumber(out, static_cast<std::uint32_t>(length), 2);
    out.append(text.substr(0, length));
}

// Reads a body front to back; a body that ends too soon fails every read after.
class BodyReader {
public:
    explicit BodyReader(std::string_view body) : body_(body) {}
    std::uint32_t number(int bytes) {
        if (body_.size() < static_cast<std::size_t>(bytes)) return fail();
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) value = (value << 8) | static_cast<std::uint8_t>(body_[i]);
        body_.remove_prefix(static_cast<std::size_t>(bytes));
        return value;
    }
    std::string text() {
        std::uint32_t length = number(2);
        // A failed length read gives 0, which would pass for an empty text, so good_ is asked
        // first.
        if (!good_ || length > kLongestText || body_.size() < length) return fail(), std::string();
        std::string value(body_.substr(0, length));
        body_.remove_prefix(length);
        return value;
    }
    // Every byte read, none left over.
    bool complete() const { return good_ && body_.empty(); }

private:
    // Emptying the body makes the later reads fail as well. The 0 returned is no value: a parser
    // may read straight through, but must ask complete() before it uses anything.
    std::uint32_t fail() {
        good_ = false;
        body_ = {};
        return 0;
    }
    std::string_view body_;
    bool good_ = true;
};

// The characters that the screen acts on when printed; no cell ever holds one.
bool IsScreenControl(std::uint8_t c) { return c == 7 || (c >= 9 && c <= 13) || (c >= 28 && c < 32); }

}  // namespace

std::string Frame(Type type, std::string_view body) {
    std::string frame;
    frame.reserve(3 + body.size());
    frame.push_back(static_cast<char>(type));
    // Length and body are cut at the same 65535 bytes, the most two bytes can tell, so the next
    // message still starts where the reader looks for it.
    PutNumber(frame, static_cast<std::uint32_t>(std::min<std::size_t>(body.size(), 0xFFFF)), 2);
    frame.append(body.substr(0, 0xFFFF));
    return frame;
}

void MessageReader::feed(std::string_view bytes) {
    if (broken_) return;
    // Read bytes are erased only once they are at least half of the buffer, so no more is moved
    // than is freed: with 100 bytes and head_ at 60, 40 move; with head_ at 40, nothing does yet.
    if (head_ > 0 && head_ * 2 >= buffer_.size()) {
        buffer_.erase(0, head_);
        head_ = 0;
    }
    buffer_.append(bytes);
}

// Nothing means either that more bytes are needed or that the stream is broken; broken() tells
// which. One feed can complete several messages, so call this until it gives nothing.
std::optional<Message> MessageReader::next() {
    if (broken_ || buffer_.size() - head_ < 3) return std::nullopt;
    auto type = static_cast<std::uint8_t>(buffer_[head_]);
    std::size_t length = (static_cast<std::size_t>(static_cast<std::uint8_t>(buffer_[head_ + 1])) << 8) |
                         static_cast<std::uint8_t>(buffer_[head_ + 2]);
    // Judged from the header alone, before the body is waited for, so an overlong message is never
    // gathered. There is no way to find the next message after this, so the reader stays broken.
    if (!KnownType(type) || length > longest_) {
        broken_ = true;
        buffer_.clear();
        head_ = 0;
        return std::nullopt;
    }
    // head_ stays on the header, which is read again when more has come.
    if (buffer_.size() - head_ < 3 + length) return std::nullopt;
    Message message{static_cast<Type>(type), buffer_.substr(head_ + 3, length)};
    head_ += 3 + length;
    return message;
}

std::string HelloBody(Mode mode) {
    std::string body(kMark);
    body.push_back(static_cast<char>(kVersion));
    body.push_back(static_cast<char>(mode));
    return body;
}

std::optional<Hello> ParseHello(std::string_view body) {
    if (body.size() != kMark.size() + 2 || body.substr(0, kMark.size()) != kMark) return std::nullopt;
    auto mode = static_cast<std::uint8_t>(body[kMark.size() + 1]);
    // Relies on Watch being the highest Mode. The version is handed on unjudged; accepting it is
    // up to the caller.
    if (mode > static_cast<std::uint8_t>(Mode::Watch)) return std::nullopt;
    return Hello{static_cast<std::uint8_t>(body[kMark.size()]), static_cast<Mode>(mode)};
}

std::string StatusBody(const CallStatus& status) {
    std::string body;
    PutNumber(body, status.pid, 4);
    PutNumber(body, status.node, 4);
    PutNumber(body, status.secondsOn, 4);
    PutNumber(body, status.consoleAttached ? 1 : 0, 1);
    PutNumber(body, status.consolePid, 4);
    PutNumber(body, status.watchers, 2);
    PutText(body, status.callerName);
    PutText(body, status.directory);
    return body;
}

std::optional<CallStatus> ParseStatus(std::string_view body) {
    BodyReader in(body);
    CallStatus status;
    status.pid = in.number(4);
    status.node = in.number(4);
    status.secondsOn = in.number(4);
    std::uint32_t attached = in.number(1);
    status.consoleAttached = attached == 1;
    status.consolePid = in.number(4);
    status.watchers = static_cast<std::uint16_t>(in.number(2));
    status.callerName = in.text();
    status.directory = in.text();
    // One check after all reads is enough, since a failed read spoils the rest. A flag other than
    // 0 or 1 refuses the body.
    if (!in.complete() || attached > 1) return std::nullopt;
    return status;
}

std::string ScreenBody(const TextScreen& screen) {
    std::string body(kScreenBodySize, '\0');
    std::size_t i = 0;
    for (int r = 1; r <= kScreenRows; ++r) {
        for (int c = 1; c <= kScreenColumns; ++c, ++i) {
            const Cell& cell = screen.cell(r, c);
            body[i] = static_cast<char>(cell.character);
            // Foreground in the low four bits, background in the high four: 7 on 1 becomes 0x17.
            body[kCells + i] = static_cast<char>((cell.foreground & 15) | ((cell.background & 15) << 4));
        }
    }
    std::size_t at = 2 * kCells;
    body[at++] = static_cast<char>(screen.row());
    body[at++] = static_cast<char>(screen.column());
    body[at++] = static_cast<char>(screen.cursorVisible() ? 1 : 0);
    std::string bells;
    PutNumber(bells, static_cast<std::uint32_t>(screen.bells()), 4);
    body.replace(at, 4, bells);
    return body;
}

std::optional<ScreenLook> ParseScreen(std::string_view body) {
    if (body.size() != kScreenBodySize) return std::nullopt;
    ScreenLook look;
    for (std::size_t i = 0; i < kCells; ++i) {
        auto character = static_cast<std::uint8_t>(body[i]);
        auto colours = static_cast<std::uint8_t>(body[kCells + i]);
        // ShowLook prints these characters, and a control would act on the screen instead of
        // filling its cell.
        if (IsScreenControl(character)) return std::nullopt;
        look.cells[i] = Cell{character, static_cast<std::uint8_t>(colours & 15), static_cast<std::uint8_t>(colours >> 4)};
    }
    BodyReader in(body.substr(2 * kCells));
    look.row = static_cast<int>(in.number(1));
    look.column = static_cast<int>(in.number(1));
    look.cursorVisible = in.number(1) != 0;
    look.bells = in.number(4);
    if (!in.complete() || look.row < 1 || look.row > kScreenRows || look.column < 1 || look.column > kScreenColumns)
        return std::nullopt;
    return look;
}

// Through the screen's own operations: a character printed at a place puts exactly that cell.
void ShowLook(const ScreenLook& look, TextScreen& shown, bool ring) {
    shown.setRegion(1, kScreenRows);
    std::size_t i = 0;
    for (int r = 1; r <= kScreenRows; ++r) {
        for (int c = 1; c <= kScreenColumns; ++c, ++i) {
            const Cell& cell = look.cells[i];
            // Only cells that differ are printed; since that leaves gaps, each one is located
            // first.
            if (shown.cell(r, c) == cell) continue;
            shown.locate(r, c);
            shown.setColour(cell.foreground, cell.background);
            char character = static_cast<char>(cell.character);
            shown.print(std::string_view(&character, 1));
        }
    }
    // The look's own bell count is not consulted here: the caller decides whether to ring. The
    // cursor is placed last because the printing has moved it.
    if (ring) shown.print("\a");
    shown.locate(look.row, look.column);
    shown.setCursorVisible(look.cursorVisible);
}

std::string SpecialKeyBody(SpecialKey key) {
    std::string body;
    body.push_back(static_cast<char>(key.kind));
    body.push_back(static_cast<char>(key.code));
    return body;
}

std::optional<SpecialKey> ParseSpecialKey(std::string_view body) {
    if (body.size() != 2) return std::nullopt;
    auto kind = static_cast<std::uint8_t>(body[0]);
    auto code = static_cast<std::uint8_t>(body[1]);
    // Function keys count from 1 to 12; an Alt key must carry an ASCII letter, in either case.
    if (kind == static_cast<std::uint8_t>(SpecialKey::Kind::Function) && code >= 1 && code <= 12)
        return SpecialKey::Function(code);
    bool letter = (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
    if (kind == static_cast<std::uint8_t>(SpecialKey::Kind::Alt) && letter) return SpecialKey::Alt(static_cast<char>(code));
    return std::nullopt;
}

std::string KeyListBody(const std::vector<SpecialKey>& keys) {
    std::string body;
    for (SpecialKey key : keys) body += SpecialKeyBody(key);
    return body;
}

// An empty body is a valid, empty list. One bad pair refuses the whole list, so no caller sees
// part of it.
std::optional<std::vector<SpecialKey>> ParseKeyList(std::string_view body) {
    if (body.size() % 2 != 0) return std::nullopt;
    std::vector<SpecialKey> keys;
    for (std::size_t at = 0; at < body.size(); at += 2) {
        auto key = ParseSpecialKey(body.substr(at, 2));
        if (!key) return std::nullopt;
        keys.push_back(*key);
    }
    return keys;
}

// One byte of any value, zero included, or two bytes of which the first is zero.
bool IsOrdinaryKey(std::string_view body) { return body.size() == 1 || (body.size() == 2 && body[0] == '\0'); }

}  // namespace platform::wire
