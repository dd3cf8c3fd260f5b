#pragma once
// The sysop at the door's terminal, step by step: an answer typed at a prompt and the screen it
// leads to, each step waiting on what the screen shows rather than on time.
#include <string>

#include <gtest/gtest.h>

#include "e2e/pty_terminal.h"

namespace e2e {

// The sysop's keys as an xterm-256color terminal sends them, each with the Alt key that stands in
// for it.
inline const std::string kAltD = "\x1b" "d";
inline const std::string kF10 = "\x1b[21~";
inline const std::string kAltX = "\x1b" "x";
inline const std::string kF7 = "\x1b[18~";
inline const std::string kAltC = "\x1b" "c";
inline const std::string kF2 = "\x1bOQ";

// The title's prompt, which the first screen of every call ends with.
inline const std::string kTitlePrompt = "--> Press [ENTER] to continue <--";

// Waits until the title screen is there in full: curses draws from the top down, the minutes
// figure of row 24 last.
testing::AssertionResult WaitForTitlePrompt(PtyTerminal& door);

// The row that shows exactly this text, trailing blanks aside, or 0.
int RowShowing(const PtyTerminal& door, const std::string& text);

// Types `keys` and waits until the screen shows `shown` as its last text, rows 24 and 25 aside
// (a prompt, or a ruler above the empty input line). The text must not be on the screen before,
// so that what is found is the screen the keys led to and not the one they were typed at.
testing::AssertionResult Answer(PtyTerminal& door, const std::string& keys, const std::string& shown);

// F2 on a remote call: waits until the caller's statistics wait for the sysop's key.
testing::AssertionResult ShowStatistics(PtyTerminal& door);
// Alt+D: waits until the shell shows its prompt (the door started with PS1 set to it), so that
// what is typed next reaches the shell and not the door.
testing::AssertionResult DropToShell(PtyTerminal& door, const std::string& prompt);

}  // namespace e2e
