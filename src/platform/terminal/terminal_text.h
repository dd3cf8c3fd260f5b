#pragma once
// Text from a call (a caller's name, a directory) made fit to print on the terminal of whoever
// asked: no control character reaches it, so nothing a caller typed can steer that terminal.
#include <string>
#include <string_view>

namespace platform {

// Code page 437 as the matching Unicode characters in a UTF-8 locale, as ASCII look-alikes in any
// other; control characters as "?".
std::string Cp437ForTerminal(std::string_view text);
// Bytes as they are (a path's), but control characters as "?".
std::string PrintableForTerminal(std::string_view text);

}  // namespace platform
