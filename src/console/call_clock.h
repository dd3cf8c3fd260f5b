#pragma once
// The call clock: the time of day, the caller's time limit and its warning.
#include <string>

#include "platform/system/clock.h"
#include "console/door_text.h"

namespace core { struct Door; }

namespace console {

// The time of day as TIME$ gives it, "HH:MM:SS", and the date as DATE$ gives it, "MM-DD-YYYY".
std::string TimeText(const platform::LocalTime& time);
std::string DateText(const platform::LocalTime& time);
// The time of day in seconds. Past midnight it counts on from 86,400, so that deadlines set
// before midnight still come.
double SecondsSinceMidnight(core::Door& door);
void StartTimeLimit(core::Door& door);
void EnforceTimeLimit(core::Door& door);
void WarnTimeLeft(core::Door& door);
// Whole minutes left, rounded toward minus infinity, kept within -9999 and 99999.
int MinutesLeft(core::Door& door);
// The figure as row 24 shows it from column 76: a figure too long for four columns loses its
// leading blank and takes column 80 too, so it never wraps.
std::string MinutesFigureAsShown(const std::string& figure);

}  // namespace console
