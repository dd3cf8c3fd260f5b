#include "platform/terminal/terminal_keys.h"

#include <curses.h>
#include <term.h>

#include <string>
#include <variant>

namespace platform {
namespace {

std::string Scan(int code) { return std::string(1, '\0') + static_cast<char>(code); }
constexpr SpecialKey F(int number) { return SpecialKey::Function(number); }

struct TerminalKey {
    const char* capability;
    KeyDecoder::Meaning meaning;
};

const TerminalKey kTerminalKeys[] = {
    {"kf1", F(1)}, {"kf2", F(2)}, {"kf3", F(3)},   {"kf4", F(4)},   {"kf5", F(5)},   {"kf6", F(6)},
    {"kf7", F(7)}, {"kf8", F(8)}, {"kf9", F(9)},   {"kf10", F(10)}, {"kf11", F(11)}, {"kf12", F(12)},
    {"kcuu1", Scan(72)}, {"kcud1", Scan(80)}, {"kcub1", Scan(75)}, {"kcuf1", Scan(77)},
    {"khome", Scan(71)}, {"kend", Scan(79)},  {"kpp", Scan(73)},   {"knp", Scan(81)},
    {"kich1", Scan(82)}, {"kdch1", Scan(83)}, {"kent", "\r"}, {"kcbt", Scan(15)},
    {"kbs", "\b"},
};

}  // namespace

void LearnTerminalKeys(KeyDecoder& decoder) {
    if (cur_term == nullptr) return;
    for (const TerminalKey& key : kTerminalKeys) {
        const char* sequence = tigetstr(key.capability);
        // Absent capabilities come back as 0, names that are not strings as -1.
        if (sequence == nullptr || sequence == reinterpret_cast<const char*>(-1)) continue;
        // 8 and 127 stay Backspace whatever else the database calls them (some say 127 is Delete):
        // a single byte is learnt only as Backspace itself.
        bool backspace = std::holds_alternative<std::string>(key.meaning) && std::get<std::string>(key.meaning) == "\b";
        if (sequence[0] != '\x1b' && !backspace) continue;
        decoder.learn(sequence, key.meaning);
    }
}

}  // namespace platform
