#pragma once
// The call clock: the time of day, the caller's time limit and its warning.
#include <string>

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

// A number as the door writes it: a leading blank when not negative, "-" when negative.
std::string NumberText(long long value);
// The numeric value of a text as the door reads numbers: leading blanks skipped, an optional
// sign and digits; text without a number counts as 0.
double NumericValue(const std::string& text);

}  // namespace console
