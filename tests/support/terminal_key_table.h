/*
 * Gives tests two fixed tables that pair a terminal and a key with the exact bytes the key sends.
 * One holds keys that produce escape sequences, the other the single bytes that rub out a
 * character. Both are built on first use and handed out by const reference, so callers share one
 * copy and may keep the reference. Terminal and key together identify an entry across the two
 * tables; the bytes do not, since several terminals send the same sequence.
 */
#pragma once
// What the terminals callers use today send for their keys that are not text: cursor, editing and
// function keys as control sequences, and Backspace and Delete as an erase.
#include <string>
#include <vector>

namespace testing_support {

struct TerminalKey {
    std::string terminal;  // a name fit for a test's name
    // Letters and digits only, like the key, so the two can be joined into one identifier.
    std::string key;
    // Filled from a plain literal, which ends at its first NUL, so a sequence containing one would
    // need an explicit length.
    std::string bytes;
};

inline const std::vector<TerminalKey>& KeysWithoutText() {
    // End alone has four forms here: ESC [ K, ESC [ 4 ~, ESC [ F and ESC O F. The LinuxConsole F1,
    // ESC [ [ A, has a second bracket, so a reader that stops there would leave an A behind as
    // text. In a new entry, split the literal after \x1b if a hex digit follows, or the escape
    // swallows it.
    static const std::vector<TerminalKey> keys = {
        {"SyncTERM", "Up", "\x1b[A"},          {"SyncTERM", "Down", "\x1b[B"},
        {"SyncTERM", "Right", "\x1b[C"},       {"SyncTERM", "Left", "\x1b[D"},
        {"SyncTERM", "Home", "\x1b[H"},        {"SyncTERM", "End", "\x1b[K"},
        {"SyncTERM", "Insert", "\x1b[@"},      {"SyncTERM", "PageUp", "\x1b[V"},
        {"SyncTERM", "PageDown", "\x1b[U"},    {"SyncTERM", "F1", "\x1bOP"},
        {"SyncTERM", "F4", "\x1bOS"},          {"SyncTERM", "F5", "\x1bOt"},
        {"SyncTERM", "F6", "\x1b[17~"},        {"SyncTERM", "F12", "\x1b[24~"},
        {"PuTTY", "Up", "\x1b[A"},             {"PuTTY", "Left", "\x1b[D"},
        {"PuTTY", "CtrlLeft", "\x1bOD"},       {"PuTTY", "Home", "\x1b[1~"},
        {"PuTTY", "Insert", "\x1b[2~"},        {"PuTTY", "Delete", "\x1b[3~"},
        {"PuTTY", "End", "\x1b[4~"},           {"PuTTY", "PageUp", "\x1b[5~"},
        {"PuTTY", "PageDown", "\x1b[6~"},      {"PuTTY", "F1", "\x1b[11~"},
        {"PuTTY", "F5", "\x1b[15~"},           {"PuTTY", "F12", "\x1b[24~"},
        {"Xterm", "Up", "\x1b[A"},             {"Xterm", "Right", "\x1b[C"},
        {"Xterm", "Home", "\x1b[H"},           {"Xterm", "End", "\x1b[F"},
        {"Xterm", "Delete", "\x1b[3~"},        {"Xterm", "PageUp", "\x1b[5~"},
        {"Xterm", "F1", "\x1bOP"},             {"Xterm", "F5", "\x1b[15~"},
        {"Xterm", "F12", "\x1b[24~"},          {"Xterm", "ShiftUp", "\x1b[1;2A"},
        {"Xterm", "CtrlRight", "\x1b[1;5C"},   {"Xterm", "ShiftF1", "\x1b[1;2P"},
        {"Xterm", "AltDelete", "\x1b[3;3~"},   {"XtermApplication", "Up", "\x1bOA"},
        {"XtermApplication", "Down", "\x1bOB"}, {"XtermApplication", "Right", "\x1bOC"},
        {"XtermApplication", "Left", "\x1bOD"}, {"XtermApplication", "Home", "\x1bOH"},
        {"XtermApplication", "End", "\x1bOF"}, {"LinuxConsole", "Up", "\x1b[A"},
        {"LinuxConsole", "Home", "\x1b[1~"},   {"LinuxConsole", "End", "\x1b[4~"},
        {"LinuxConsole", "Insert", "\x1b[2~"}, {"LinuxConsole", "Delete", "\x1b[3~"},
        {"LinuxConsole", "PageDown", "\x1b[6~"}, {"LinuxConsole", "F1", "\x1b[[A"},
        {"LinuxConsole", "F5", "\x1b[[E"},     {"LinuxConsole", "F6", "\x1b[17~"},
        {"LinuxConsole", "F12", "\x1b[24~"},
    };
    return keys;
}

// Backspace and Delete, which rub out the character before the cursor.
inline const std::vector<TerminalKey>& EraseKeys() {
    // The byte 0x7f is Delete on one terminal and Backspace on others, so a reader cannot tell
    // them apart and has to treat both as the same erase. The Delete keys that send ESC [ 3 ~ are
    // in the other table.
    static const std::vector<TerminalKey> keys = {
        {"SyncTERM", "Backspace", "\b"},  {"SyncTERM", "Delete", "\x7f"}, {"PuTTY", "Backspace", "\x7f"},
        {"Xterm", "Backspace", "\x7f"},   {"LinuxConsole", "Backspace", "\x7f"},
    };
    return keys;
}

}  // namespace testing_support
