#pragma once
// The call clock: the time of day, the caller's time limit and its warning.
#include <string>

#include "console/door_text.h"

namespace startup { struct Door; }

namespace console {

// The time of day in seconds. Past midnight it counts on from 86,400, so that deadlines set
// before midnight still come.
double SecondsSinceMidnight(startup::Door& door);
void StartTimeLimit(startup::Door& door);
void EnforceTimeLimit(startup::Door& door);
void WarnTimeLeft(startup::Door& door);
// Whole minutes left, rounded toward minus infinity.
int MinutesLeft(startup::Door& door);

}  // namespace console
