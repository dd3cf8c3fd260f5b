#pragma once
// The code a call runs, traced for make code-order: a remote call from its start through the main
// menu and a few keys to its hang-up, run one instruction at a time (bench/code_order/).
#include <string>

namespace bench {

// Writes the addresses the door ran, in the order first run, into output.
void TraceCalledCode(const std::string& output);

}  // namespace bench
