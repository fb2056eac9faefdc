/*
 * Converts between calendar dates, time_t values and day-count doubles, and supplies the current
 * time. Encoding checks its arguments and throws, while decoding answers an unusable value with
 * all parts 0. The day count has a sign but its fraction does not follow it, so composing and
 * decoding both treat days before the epoch specially and must stay mirror images. The replaceable
 * clock behind Now is the one piece of shared state, guarded by a mutex.
 */
#include "foundation/DateTime.h"

#include "foundation/Exception.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>

namespace {

constexpr int64_t MSecsPerDay = 24 * 60 * 60 * 1000;
constexpr std::chrono::sys_days Epoch = std::chrono::year{1899} / 12 / 30;
// Well beyond the years 1 to 9999 either way, and small enough to round.
constexpr double DaysLimit = 3.0e6;

std::mutex ClockLock;
std::function<TDateTime()> NowFunction;

// Before the epoch the time is subtracted, so that the fraction's size still means time of day: 29
// December 1899, 06:00 is -1 - 0.25 = -1.25, where a plain sum would give -0.75.
TDateTime ComposeDateTime(TDateTime Date, TDateTime Time) {
    return Date < 0 ? Date - Time : Date + Time;
}

TDateTime SystemNow() {
    using namespace std::chrono;
    const auto Stamp = system_clock::now();
    const std::time_t Seconds = system_clock::to_time_t(Stamp);
    // The milliseconds come from the same clock reading as the seconds. The remainder is negative
    // for times before 1970, hence the 1000 added below: -1 becomes 999.
    const int64_t Millis = duration_cast<milliseconds>(Stamp.time_since_epoch()).count() % 1000;
    std::tm Local{};
    if (localtime_r(&Seconds, &Local) == nullptr) {
        return 0;
    }
    // A leap second may be reported as 60, which EncodeTime would refuse, so it is held at 59.
    return EncodeDateTime(Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday, Local.tm_hour,
                          Local.tm_min, Local.tm_sec > 59 ? 59 : Local.tm_sec,
                          static_cast<int>(Millis < 0 ? Millis + 1000 : Millis));
}

} // namespace

TDateTime EncodeDate(int Year, int Month, int Day) {
    using namespace std::chrono;
    // The ranges are checked before the casts to unsigned below. Day 31 passes here for any month;
    // ok() then rejects dates such as 30 February.
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > 31) {
        throw EConvertError("Invalid argument to date encode");
    }
    const year_month_day Date{year{Year}, month{static_cast<unsigned>(Month)},
                              day{static_cast<unsigned>(Day)}};
    if (!Date.ok()) {
        throw EConvertError("Invalid argument to date encode");
    }
    // Whole days from the epoch: 1 January 1900 gives 2, and 29 December 1899 gives -1.
    return static_cast<TDateTime>((sys_days{Date} - Epoch).count());
}

TDateTime EncodeTime(int Hour, int Minute, int Second, int MilliSecond) {
    if (Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 || Second < 0 || Second > 59 ||
        MilliSecond < 0 || MilliSecond > 999) {
        throw EConvertError("Invalid argument to time encode");
    }
    const int64_t Millis = ((Hour * 60 + Minute) * 60 + Second) * int64_t{1000} + MilliSecond;
    return static_cast<TDateTime>(Millis) / MSecsPerDay;
}

TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second,
                         int MilliSecond) {
    return ComposeDateTime(EncodeDate(Year, Month, Day),
                           EncodeTime(Hour, Minute, Second, MilliSecond));
}

TDateTimeParts DecodeDateTime(TDateTime D) {
    using namespace std::chrono;
    TDateTimeParts Parts;
    // This must precede the rounding, because llround has no defined result for a NaN, an infinity
    // or a value too large for its type.
    if (!std::isfinite(D) || std::fabs(D) > DaysLimit) {
        return Parts;
    }
    // Rounded to the millisecond as a whole, so 23:59:59.9999 becomes the
    // next day's midnight rather than a time of 24:00.
    const int64_t Total = std::llround(D * MSecsPerDay);
    // Division truncates towards zero, which undoes ComposeDateTime: -1.25 is -108000000 ms,
    // giving day -1 and, from the absolute value, 21600000 ms or 06:00. Values between -1 and 0
    // fall on day 0, so -0.25 and 0.25 decode alike.
    const int64_t Days = Total / MSecsPerDay;
    int64_t Millis = (Total < 0 ? -Total : Total) % MSecsPerDay;
    const year_month_day Date{Epoch + days{Days}};
    if (!Date.ok() || static_cast<int>(Date.year()) < 1 || static_cast<int>(Date.year()) > 9999) {
        return Parts;
    }
    Parts.Year = static_cast<int>(Date.year());
    Parts.Month = static_cast<int>(static_cast<unsigned>(Date.month()));
    Parts.Day = static_cast<int>(static_cast<unsigned>(Date.day()));
    Parts.MilliSecond = static_cast<int>(Millis % 1000);
    Millis /= 1000;
    Parts.Second = static_cast<int>(Millis % 60);
    Millis /= 60;
    Parts.Minute = static_cast<int>(Millis % 60);
    Parts.Hour = static_cast<int>(Millis / 60);
    return Parts;
}

int DayOfWeek(TDateTime D) {
    const TDateTimeParts Parts = DecodeDateTime(D);
    // Year 0 marks a value that could not be decoded; the 0 returned for it is also Sunday's
    // number.
    if (Parts.Year == 0) {
        return 0;
    }
    using namespace std::chrono;
    const sys_days Day = year{Parts.Year} / Parts.Month / Parts.Day;
    return static_cast<int>(weekday{Day}.c_encoding());
}

TDateTime Now() {
    std::function<TDateTime()> Function;
    {
        const std::lock_guard<std::mutex> Guard(ClockLock);
        // The function is copied under the lock and called after its release, so a clock that
        // itself calls Now or SetNowFunction does not deadlock.
        Function = NowFunction;
    }
    return Function ? Function() : SystemNow();
}

void SetNowFunction(std::function<TDateTime()> Function) {
    const std::lock_guard<std::mutex> Guard(ClockLock);
    NowFunction = std::move(Function);
}

TDateTime TimeTToDateTime(std::time_t T) {
    std::tm Local{};
    // Years that EncodeDate would reject are caught here, so the caller gets 0 rather than an
    // exception.
    if (localtime_r(&T, &Local) == nullptr || Local.tm_year + 1900 < 1 ||
        Local.tm_year + 1900 > 9999) {
        return 0;
    }
    return EncodeDateTime(Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday, Local.tm_hour,
                          Local.tm_min, Local.tm_sec > 59 ? 59 : Local.tm_sec, 0);
}

std::time_t DateTimeToTimeT(TDateTime D) {
    const TDateTimeParts Parts = DecodeDateTime(D);
    std::tm Local{};
    Local.tm_year = Parts.Year - 1900;
    Local.tm_mon = Parts.Month - 1;
    Local.tm_mday = Parts.Day;
    Local.tm_hour = Parts.Hour;
    Local.tm_min = Parts.Minute;
    Local.tm_sec = Parts.Second;
    // A negative value makes mktime work out itself whether daylight saving time applies.
    // Milliseconds have no place in the structure and are dropped.
    Local.tm_isdst = -1;
    return std::mktime(&Local);
}
