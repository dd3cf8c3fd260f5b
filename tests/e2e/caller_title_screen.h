#pragma once
// The title screen as the bytes that reach the caller, in code page 437, with ANSI colour codes when
// the caller's graphics are on and none at all when they are off.
#include <string>

#include <gtest/gtest.h>

namespace e2e {

// The last bytes of the title screen: the end of the prompt's line.
inline const std::string kCallerPromptEnd = " to continue <--\r\n";

// Whether `received` is exactly the title screen up to and including its prompt's line.
testing::AssertionResult IsCallerTitleScreen(const std::string& received, bool colour);

// Bytes made visible for failure messages: ESC, CR, LF and bytes above 127 spelled out.
std::string Visible(const std::string& bytes);

}  // namespace e2e
