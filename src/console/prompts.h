#pragma once
// Line input and the two fixed prompts built on it.
#include <string>

namespace core { struct Door; }

namespace console {

// Reads one answer at the cursor and returns it. The line being typed is inputLine, which a chat
// started in the middle of it drops.
std::string ReadLine(core::Door& door);
void PressEnterToContinue(core::Door& door);
// Asks whether to go on; whether the caller chose to quit.
bool ContinueOrQuit(core::Door& door);
// Whether the first character of an answer, upper-cased, is Q.
bool AnsweredQuit(const std::string& answer);

// One turn of a waiting loop found nothing: show what is drawn, send what is queued and block
// until a key, a caller's byte or the next moment a time check could change its answer.
void WaitForNextTurn(core::Door& door, double secondsUntilDeadline = -1);

}  // namespace console
