#pragma once
// The key sequences that the terminal's key database (terminfo) gives for the keys the door knows.
#include "platform/terminal/key_decoder.h"

namespace platform {

// Teaches the decoder the current terminal's sequences: the terminfo entry that setupterm() or
// newterm() has loaded. Of single bytes only Backspace is learnt: 8 and 127 are Backspace on
// every terminal, whatever its database says of Left or Delete.
void LearnTerminalKeys(KeyDecoder& decoder);

}  // namespace platform
