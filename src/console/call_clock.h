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
// Whole minutes left, rounded toward minus infinity, kept within -9999 and 99999.
int MinutesLeft(startup::Door& door);
// The figure as row 24 shows it from column 76: a figure too long for four columns loses its
// leading blank and takes column 80 too, so it never wraps.
std::string MinutesFigureAsShown(const std::string& figure);

}  // namespace console
