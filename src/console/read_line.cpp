#include <cstdint>
#include <optional>
#include <string>

#include "core/door.h"
#include "core/end_call.h"
#include "console/call_clock.h"
#include "console/caller_key_sequence.h"
#include "console/key_checkpoint.h"
#include "console/output.h"
#include "console/prompts.h"

namespace console {
namespace {

constexpr std::size_t kLongestLine = 255;
constexpr double kInactivitySecondsPerMinute = 60;
constexpr unsigned char kDelete = 127;  // what Backspace or Delete sends on the terminals of today

// Whether a character echoed at the cursor keeps the answer on its row. The last column stays
// free: terminals disagree about a character written there (SyncTERM moves the cursor to the next
// row at once, xterm and PuTTY keep it in the column) and about where Backspace goes after it, so
// what the caller saw could no longer be rubbed out as it was typed.
bool FitsOnTheRow(const core::Door& door) { return door.screen.column() < platform::kScreenColumns; }

// One character from the first source that has one: type-ahead, the console keyboard, the caller.
// A byte of the caller's that belongs to a cursor or function key gives an empty text.
// atConsole: whether it was the console's keyboard.
std::optional<std::string> NextCharacter(core::Door& door, bool& atConsole) {
    atConsole = false;
    auto& typeAhead = door.input.typeAhead;
    if (!typeAhead.empty()) {
        std::string c(1, typeAhead.front());
        typeAhead.erase(0, 1);
        return c;
    }
    core::CheckCarrier(door);
    if (auto key = door.platform.console.takeKey()) {
        atConsole = true;
        return key;
    }
    if (CallerLineOpen(door) && door.callerChannel->waiting() > 0) {
        std::optional<std::uint8_t> c = CallerCharacter(door.input.callerSequence, door.callerChannel->readOne());
        return c ? std::string(1, static_cast<char>(*c)) : std::string();
    }
    return std::nullopt;
}

// The caller sees the echo of what was typed once the key is taken, rather than at the next wait,
// unless more keys wait to be read: those are echoed together. Whoever typed the key sees its echo
// first: a key typed at the console goes to the console's screen before the caller's copy of it.
void SendEcho(core::Door& door, bool typedAtConsole) {
    if (!CallerLineOpen(door) || !door.input.typeAhead.empty()) return;
    if (door.callerChannel->waiting() > 0) return;
    if (typedAtConsole) door.platform.console.present(door.screen);
    door.callerChannel->flush();
}

// Moves the answers after the first semicolon into type-ahead, each ended by a carriage return.
void SplitTypeAhead(core::Door& door) {
    auto& line = door.input.inputLine;
    std::size_t semicolon = line.find(';');
    if (semicolon == std::string::npos) return;
    auto& typeAhead = door.input.typeAhead;
    typeAhead += line.substr(semicolon + 1);
    line.resize(semicolon);
    for (char& c : typeAhead)
        if (c == ';') c = '\r';
    typeAhead += '\r';
}

}  // namespace

std::string ReadLine(core::Door& door) {
    console::KeyCheckpoint(door);
    auto& out = door.output;
    auto& in = door.input;
    EndPiece(door);
    in.inputLine.clear();
    out.linesSincePause = 0;
    in.inputTimeoutText = "5";
    in.inputDeadline = SecondsSinceMidnight(door) + NumericValue(in.inputTimeoutText) * kInactivitySecondsPerMinute;

    bool echoed = false;
    bool atConsole = false;
    for (;;) {
        if (echoed) SendEcho(door, atConsole);
        echoed = false;
        console::KeyCheckpoint(door);
        double now = SecondsSinceMidnight(door);
        if (now > in.inputDeadline && !core::IsLocalCall(door)) {
            ShowNotice(door, "No input in " + in.inputTimeoutText + " minutes! You will now be returned to the BBS.");
            core::ShutDown(door, core::CallEnding::Inactive);
        }
        std::optional<std::string> key = NextCharacter(door, atConsole);
        if (!key) {
            WaitForNextTurn(door, core::IsLocalCall(door) ? -1 : in.inputDeadline - now);
            continue;
        }
        if (key->empty()) continue;  // part of a key's sequence
        auto c = static_cast<unsigned char>((*key)[0]);
        if (key->size() > 1 && c == 0) continue;  // a key without a character
        if (std::string(1, static_cast<char>(c)) == door.state.crText) {
            out.suppressLineEnd = false;
            out.outputText.clear();
            EndLine(door);
            break;
        }
        if (c == 8 || c == 7 || c == kDelete) {
            if (!in.inputLine.empty()) {
                in.inputLine.pop_back();
                ConsolePrint(door, door.state.consoleEraseText);
                if (!core::IsLocalCall(door)) SendToCaller(door, door.state.callerEraseText);
                echoed = true;
            }
            continue;
        }
        if (c < 32) continue;
        if (!FitsOnTheRow(door)) continue;
        std::string character(1, static_cast<char>(c));
        ConsolePrint(door, character);
        if (!core::IsLocalCall(door)) SendToCaller(door, character);
        echoed = true;
        if (in.inputLine.size() >= kLongestLine) continue;
        in.inputLine += character;
        out.outputText = character;
        out.suppressLineEnd = true;
        core::CheckCarrier(door);
    }

    SplitTypeAhead(door);
    out.suppressLineEnd = false;
    out.outputText.clear();
    out.pendingColourCode.clear();
    return in.inputLine;
}

void PressEnterToContinue(core::Door& door) {
    console::KeyCheckpoint(door);
    Print(door, "                       --> Press ", ConsoleColour::Yellow);
    Print(door, "[", ConsoleColour::White);
    Print(door, "ENTER", ConsoleColour::Red);
    Print(door, "]", ConsoleColour::White);
    Print(door, " to continue <--", ConsoleColour::Yellow);
    door.output.suppressLineEnd = false;
    EndLine(door);
    EndPiece(door);
    ReadLine(door);
    door.output.linesSincePause = 0;
}

bool ContinueOrQuit(core::Door& door) {
    console::KeyCheckpoint(door);
    Print(door, "       --> Press ", ConsoleColour::Yellow);
    Print(door, "[", ConsoleColour::White);
    Print(door, "ENTER", ConsoleColour::Red);
    Print(door, "]", ConsoleColour::White);
    Print(door, " to Continue or ", ConsoleColour::Yellow);
    Print(door, "<", ConsoleColour::White);
    Print(door, "Q", ConsoleColour::Red);
    Print(door, ">", ConsoleColour::White);
    Print(door, " to quit <--", ConsoleColour::Yellow);
    return AnsweredQuit(ReadLine(door));
}

bool AnsweredQuit(const std::string& answer) { return !answer.empty() && (answer[0] == 'q' || answer[0] == 'Q'); }

}  // namespace console
