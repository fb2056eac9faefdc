#pragma once

#include "foundation/DateTime.h"
#include "sites/Schedule.h"

#include <cstdint>

// When a site is next due, from its two plans. Times of day are whole minutes
// after midnight; week days are numbered 1 Sunday to 7 Saturday, and a day
// set holds bit 2 for Monday .. bit 7 for Saturday and bit 8 for Sunday.

// The one-off download.
struct TDownloadPlan {
    // 0 at once, 1 not planned, 2 on the day of Day, 3 on the day Date of a
    // month.
    std::uint8_t When = 1;
    // 0 the same day, 1 the next day, 2..7 Monday..Saturday, 8 Sunday.
    std::uint8_t Day = 0;
    std::int32_t Date = 1;
    std::int32_t Time = 0;
};

// The repeating update, from the site's own fields or from a named schedule.
struct TUpdatePlan {
    // 0 none, 2 weekly on Days, 3 monthly on Date.
    std::uint8_t Kind = 0;
    TDaySet Days;
    std::int32_t Date = 1;
    // Time of day when not repeating.
    std::int32_t Time = 0;
    // Repeat every Interval minutes from Start to Finish (1440: the end of
    // the day) instead of once at Time. Interval, Start, Finish and Time
    // count by their absolute values.
    bool Repeat = false;
    std::int32_t Interval = 0;
    std::int32_t Start = 0;
    std::int32_t Finish = 1440;
};

// When the one-off download is due counted from From: From itself for "at
// once", else the planned day at Plan.Time; 0 when it is not planned, or the
// plan names no day or time that exists. The same week day as From's counts
// as a week later; a month day that From has reached counts in the next
// month, and one beyond the month's end is its last day.
TDateTime PlannedDownloadTime(const TDownloadPlan& Plan, TDateTime From);

// When the update is next due counted from From, LastAttempt being when a
// scheduled run was last tried (0: never): the first day from From's on
// (its own day included) that the plan names, at the first time of the day
// later than LastAttempt; with no such time left that day and the day being
// From's own, the plan's next day at its first time. 0 when the plan has no
// kind, names no week day, repeats at an interval of 0, or names a day or
// time that cannot exist (an interval or time of 24 hours or more).
TDateTime NextUpdateTime(const TUpdatePlan& Plan, TDateTime From, TDateTime LastAttempt);
