// Write calls to the caller's line for one main-menu screen: a door that writes each coloured
// piece on its own makes a slow modem line and a busy host pay for every one.
#include <string>

#include "caller_moves.h"
#include "measurements.h"
#include "process_cost.h"
#include "remote_call.h"
#include "scratch_directory.h"

namespace bench {
namespace {

int Count(const std::string& text, char c) {
    int n = 0;
    for (char x : text) n += x == c;
    return n;
}

}  // namespace

void MeasureMenuWrites(Table& table) {
    ScratchDirectory directory("menu-writes");
    RemoteCall call(directory.path(), 1);
    call.expect(" to continue <--");
    call.expect("\r\n");  // the title's prompt line ends in the same write
    call.drain(100);
    unsigned long long before = IoCallsOf(call.pid()).writes;
    call.send("\r");
    std::string screen = call.expect(kMainMenuPrompt);
    call.drain(100);  // the prompt's colour code for the echo, written when the door starts to wait
    unsigned long long writes = IoCallsOf(call.pid()).writes - before;
    // Every line that reached the caller in this stretch: the end of the title's input line, the
    // menu's lines, and the prompt's line.
    int lines = Count(screen, '\r') + 1;
    table.add({"writes to the caller's line per line of the main menu", static_cast<double>(writes) / lines, {}, 1.0,
               "per line"});
    table.note("main menu: " + std::to_string(writes) + " write calls for " + std::to_string(lines) +
               " lines (the title's answer line ended, " + std::to_string(lines - 2) +
               " lines of menu, the prompt), " + std::to_string(screen.size()) + " bytes");
}

}  // namespace bench
