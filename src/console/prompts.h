#pragma once
// Line input and the two fixed prompts built on it.
namespace core { struct Door; }

namespace console {

void ReadLine(core::Door& door);
void PressEnterToContinue(core::Door& door);
void ContinueOrQuit(core::Door& door);
// Whether the first character of the last answer, upper-cased, is Q.
bool AnsweredQuit(const core::Door& door);

// One turn of a waiting loop found nothing: show what is drawn, send what is queued and block
// until a key, a caller's byte or the next moment a time check could change its answer.
void WaitForNextTurn(core::Door& door, double secondsUntilDeadline = -1);

}  // namespace console
