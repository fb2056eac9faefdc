#include "sites/NextDownloadTime.h"

#include "foundation/Exception.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

constexpr std::int64_t MinutesPerDay = 24 * 60;
constexpr double MSecsPerDay = 24.0 * 60 * 60 * 1000;

// 1 Sunday .. 7 Saturday.
int WeekDayNumber(TDateTime Day) {
    return DayOfWeek(Day) + 1;
}

// The bit of a week day in a day set.
int DayBit(int WeekDay) {
    return WeekDay == 1 ? 8 : WeekDay;
}

// Day plus a number of minutes (which may run past the day's end).
TDateTime AtMinute(TDateTime Day, std::int64_t Minutes) {
    const std::int64_t InDay = Minutes % MinutesPerDay;
    return Day + static_cast<double>(Minutes / MinutesPerDay) +
           EncodeTime(static_cast<int>(InDay / 60), static_cast<int>(InDay % 60), 0, 0);
}

// A is later than B, to the millisecond: a slot that is exactly the last
// attempt counts as attempted, however the two sums were rounded.
bool Later(TDateTime A, TDateTime B) {
    return std::round(A * MSecsPerDay) > std::round(B * MSecsPerDay);
}

struct TYearMonth {
    int Year;
    int Month;
    void Next() {
        if (++Month > 12) {
            Month = 1;
            ++Year;
        }
    }
};

int DaysInMonth(TYearMonth Ym) {
    using namespace std::chrono;
    const year_month_day_last Last{year{Ym.Year},
                                   month_day_last{month{static_cast<unsigned>(Ym.Month)}}};
    return static_cast<int>(static_cast<unsigned>(Last.day()));
}

// Day Day of the month, lowered to the month's last day; when that cannot be
// formed, of the month after. Nothing when that fails as well.
std::optional<TDateTime> DayOfMonth(TYearMonth Ym, std::int32_t Day) {
    for (int Attempt = 0; Attempt < 2; ++Attempt, Ym.Next()) {
        try {
            return EncodeDate(Ym.Year, Ym.Month, std::min(Day, DaysInMonth(Ym)));
        } catch (const EConvertError&) {
        }
    }
    return std::nullopt;
}

// The month of Day; the month after it when Moves holds for Day's day of
// the month.
template <typename Predicate> TYearMonth MonthFor(TDateTime Day, Predicate Moves) {
    const TDateTimeParts Parts = DecodeDateTime(Day);
    TYearMonth Ym{Parts.Year, Parts.Month};
    if (Moves(Parts.Day))
        Ym.Next();
    return Ym;
}

bool IsTimeOfDay(std::int64_t Minutes) {
    return Minutes >= 0 && Minutes < MinutesPerDay;
}

std::optional<TDateTime> PlannedDay(const TDownloadPlan& Plan, TDateTime Today) {
    switch (Plan.When) {
    case 2:
        if (Plan.Day == 0)
            return Today;
        if (Plan.Day == 1)
            return Today + 1;
        if (Plan.Day <= 8) {
            const int Target = Plan.Day == 8 ? 1 : Plan.Day;
            const int Current = WeekDayNumber(Today);
            return Today + Target - Current + (Current < Target ? 0 : 7);
        }
        return std::nullopt;
    case 3:
        // A day of the month that From has reached is next month's.
        return DayOfMonth(MonthFor(Today, [&](int Day) { return Plan.Date <= Day; }), Plan.Date);
    default:
        return std::nullopt;
    }
}

// The first and second day of an update plan; nothing when it names none.
struct TUpdateDays {
    TDateTime First = 0;
    // The plan's next day after From's own, when First is From's own; 0
    // otherwise.
    TDateTime Second = 0;
};

std::optional<TUpdateDays> UpdateDays(const TUpdatePlan& Plan, TDateTime Today) {
    TUpdateDays Days;
    if (Plan.Kind == 2) {
        const auto Named = [&](TDateTime Day) { return Plan.Days.Has(DayBit(WeekDayNumber(Day))); };
        int N = 0;
        while (N < 7 && !Named(Today + N))
            ++N;
        if (N == 7)
            return std::nullopt;
        Days.First = Today + N;
        if (N == 0) {
            N = 1;
            while (!Named(Today + N))
                ++N;
            Days.Second = Today + N;
        }
        return Days;
    }
    if (Plan.Kind == 3) {
        // Today itself still counts.
        const std::optional<TDateTime> First =
            DayOfMonth(MonthFor(Today, [&](int Day) { return Plan.Date < Day; }), Plan.Date);
        if (!First)
            return std::nullopt;
        Days.First = *First;
        if (Days.First == Today) {
            const std::optional<TDateTime> Second =
                DayOfMonth(MonthFor(Today, [](int) { return true; }), Plan.Date);
            if (!Second)
                return std::nullopt;
            Days.Second = *Second;
        }
        return Days;
    }
    return std::nullopt;
}

} // namespace

TDateTime PlannedDownloadTime(const TDownloadPlan& Plan, TDateTime From) {
    if (Plan.When == 0)
        return From;
    const std::optional<TDateTime> Day = PlannedDay(Plan, std::trunc(From));
    if (!Day || !IsTimeOfDay(Plan.Time))
        return 0;
    return AtMinute(*Day, Plan.Time);
}

TDateTime NextUpdateTime(const TUpdatePlan& Plan, TDateTime From, TDateTime LastAttempt) {
    const std::optional<TUpdateDays> Days = UpdateDays(Plan, std::trunc(From));
    if (!Days)
        return 0;
    if (!Plan.Repeat) {
        const std::int64_t Time = std::llabs(Plan.Time);
        if (!IsTimeOfDay(Time))
            return 0;
        const TDateTime First = AtMinute(Days->First, Time);
        if (!Later(First, LastAttempt) && Days->Second != 0)
            return AtMinute(Days->Second, Time);
        return First;
    }
    const std::int64_t Start = std::llabs(Plan.Start);
    const std::int64_t Finish = std::llabs(Plan.Finish);
    const std::int64_t Interval = std::llabs(Plan.Interval);
    // An interval of 0 would make every minute a slot.
    if (!IsTimeOfDay(Start) || Finish > MinutesPerDay || !IsTimeOfDay(Interval) || Interval == 0)
        return 0;
    std::int64_t Slot = Start;
    while (Slot <= Finish && !Later(AtMinute(Days->First, Slot), LastAttempt))
        Slot += Interval;
    if (Slot > Finish && Days->Second != 0)
        return AtMinute(Days->Second, Start);
    return AtMinute(Days->First, Slot);
}
