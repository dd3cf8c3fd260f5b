#pragma once
// The terminal modes of a caller's line, compared as the door must leave them and as it must run them.
#include <termios.h>

#include <gtest/gtest.h>

namespace e2e {

// Raw 8-bit, no parity, CLOCAL and no hardware flow control.
testing::AssertionResult IsRawEightBitLine(const termios& modes);
// The very modes found: flags, control characters and speeds.
testing::AssertionResult AreSameModes(const termios& found, const termios& left);
// The same modes but for HUPCL, which the door clears on purpose so that DTR stays raised.
testing::AssertionResult AreRestoredModes(const termios& found, const termios& left);

}  // namespace e2e
