#pragma once

#include <ctime>
#include <functional>

// A date-time is a number of days since 30 December 1899, local wall time;
// the fraction is the time of day. Before that day the integer part counts
// backwards while the fraction still runs forwards (-1.25 is 29 December
// 1899, 06:00), as the stored files of the program have it.
using TDateTime = double;

struct TDateTimeParts {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int MilliSecond = 0;

    bool operator==(const TDateTimeParts&) const = default;
};

// Raise EConvertError "Invalid argument to date encode" / "Invalid argument
// to time encode" for an impossible date (years 1 to 9999) or time.
TDateTime EncodeDate(int Year, int Month, int Day);
TDateTime EncodeTime(int Hour, int Minute, int Second, int MilliSecond);
TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second,
                         int MilliSecond);

// The parts of D, rounded to the millisecond. A value outside the years 1 to
// 9999 (or not a number) gives all parts 0.
TDateTimeParts DecodeDateTime(TDateTime D);

// Day of the week of D: 0 is Sunday, 6 is Saturday.
int DayOfWeek(TDateTime D);

// The current local date-time, from the clock set by SetNowFunction, else
// from the system clock.
TDateTime Now();
// Replaces the clock behind Now (tests); an empty function restores the
// system clock.
void SetNowFunction(std::function<TDateTime()> Function);

// Between seconds since the epoch and local date-times; TimeTToDateTime
// gives 0 when the time cannot be represented.
TDateTime TimeTToDateTime(std::time_t T);
std::time_t DateTimeToTimeT(TDateTime D);
