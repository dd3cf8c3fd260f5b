// F7: chat mode, the sysop and the caller type to each other.
#include <optional>
#include <string>

#include "platform/terminal/pc_colours.h"
#include "core/door.h"
#include "core/end_call.h"
#include "console/call_clock.h"
#include "console/door_text.h"
#include "console/key_checkpoint.h"
#include "console/output.h"
#include "console/prompts.h"
#include "sysop/hot_key_handlers.h"
#include "sysop/print_on_console.h"

namespace sysop {
namespace {

using namespace platform;  // the PC colour numbers

constexpr char kBackspace = 8;
constexpr char kCarriageReturn = 13;
constexpr char kEscape = 27;
constexpr double kInputSecondsAfterChat = 240;
constexpr int kChatTextColour = 11;

// Chat text goes to the caller raw and at once: no colour code, no line end, no checks.
void SendRaw(core::Door& door, const std::string& bytes) {
    if (!console::CallerLineOpen(door)) return;
    console::SendToCaller(door, bytes);
    door.callerChannel->flush();
}

void Erase(core::Door& door) {
    console::ConsolePrint(door, door.state.consoleEraseText);
    SendRaw(door, door.state.callerEraseText);
}

// Shows one character or key from either side on the console and passes it to the caller;
// Enter becomes CR LF for the caller.
void Pass(core::Door& door, const std::string& text) {
    console::ConsolePrint(door, text);
    SendRaw(door, text == std::string(1, kCarriageReturn) ? text + "\n" : text);
}

void Announce(core::Door& door) {
    using console::ConsoleColour;
    door.output.suppressLineEnd = false;
    console::EmptyLine(door);
    console::EmptyLine(door);
    console::Print(door, "[Now in Chat Mode]", ConsoleColour::Green);
    console::EndLine(door);
    PrintOnConsole(door, "Sysop, press ", 15);
    PrintOnConsole(door, "ESC ", 14);
    PrintOnConsole(door, "to exit.", 15);
    door.screen.newLine();
    console::Print(door, "Hello, " + console::UpperCase(door.state.userName), ConsoleColour::Cyan);
    console::EndLine(door);
    console::EndLine(door);
    door.screen.setColour(kChatTextColour, kBlack);
    door.screen.locate(door.screen.row(), 1);
    core::CheckCarrier(door);
}

// One character from the caller when one waits, else a key of the sysop's keyboard.
std::optional<std::string> NextChatCharacter(core::Door& door) {
    if (console::CallerLineOpen(door) && door.callerChannel->waiting() > 0)
        return std::string(1, static_cast<char>(door.callerChannel->readOne()));
    core::CheckCarrier(door);
    return door.platform.console.takeKey();
}

void Converse(core::Door& door) {
    for (;;) {
        console::KeyCheckpoint(door);
        std::optional<std::string> c = NextChatCharacter(door);
        if (!c) {
            console::WaitForNextTurn(door);
            continue;
        }
        if (*c == std::string(1, kEscape)) return;
        if (*c == std::string(1, kBackspace)) {
            Erase(door);
        } else {
            Pass(door, *c);
        }
    }
}

}  // namespace

// The text the interrupted work was about to print is kept and shown as a line of its own once
// the chat is over. The minutes spent chatting are given back to the caller.
void ChatMode(core::Door& door) {
    float chatTimeLeft = door.state.callEndsAt - static_cast<float>(console::SecondsSinceMidnight(door));
    std::string chatSavedOutput = door.output.outputText;
    Announce(door);
    Converse(door);

    double now = console::SecondsSinceMidnight(door);
    door.state.callEndsAt = static_cast<float>(now + chatTimeLeft);
    door.input.inputDeadline = now + kInputSecondsAfterChat;
    console::EmptyLine(door);
    door.input.inputLine.clear();
    door.input.callerSequence = core::KeySequence::None;
    console::Print(door, "[Chat Mode Ended]", console::ConsoleColour::Green);
    console::EndLine(door);
    console::EndLine(door);
    door.output.outputText = chatSavedOutput;
    console::EndLine(door);
}

}  // namespace sysop
