#include "platform/terminal_keys.h"

#include <curses.h>
#include <term.h>

#include <string>
#include <variant>

namespace platform {
namespace {

std::string Scan(int code) { return std::string(1, '\0') + static_cast<char>(code); }

struct TerminalKey {
    const char* capability;
    KeyDecoder::Meaning meaning;
};

const TerminalKey kTerminalKeys[] = {
    {"kf1", Scan(59)},  {"kf2", HotKey::F2}, {"kf3", Scan(61)},  {"kf4", Scan(62)},
    {"kf5", Scan(63)},  {"kf6", Scan(64)},   {"kf7", HotKey::F7}, {"kf8", Scan(66)},
    {"kf9", Scan(67)},  {"kf10", HotKey::F10}, {"kf11", Scan(133)}, {"kf12", Scan(134)},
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
