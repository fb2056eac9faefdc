#include "sites/Site.h"

#include "foundation/DateUtil.h"
#include "tests/sites/SiteOwnerSupport.h"
#include "tests/support/FixedClock.h"

#include <gtest/gtest.h>
#include <string_view>

namespace {

TDateTime At(int Year, int Month, int Day, int Hour, int Minute) {
    return EncodeDateTime(Year, Month, Day, Hour, Minute, 0, 0);
}

std::string Text(TDateTime Value) {
    return DateTimeToStoredStr(Value);
}

const TDateTime Sunday = At(2007, 4, 22, 11, 0);
constexpr int Monday = 1 << 2;
constexpr int Saturday = 1 << 7;
constexpr int SundayBit = 1 << 8;

// One site plan and when it is due. The defaults are the site of the
// examples: last updated and attempted on Sunday 22 April 2007 11:00, asked
// at that moment, no one-off download, a plan that does not repeat.
struct TDueCase {
    std::string_view Name;
    TDateTime Expected;
    TDateTime From = Sunday;
    // Negative: the same as From.
    TDateTime LastAttempt = -1;
    int SchWhen = 1;
    int SchDay = 0;
    int SchDate = 1;
    int SchTime = 1380;
    int UpdWhen = 0;
    int UpdDays = 0;
    int UpdDate = 1;
    int UpdTime = 420;
    int UpdEveryTime = -1;
    int UpdEveryStart = 540;
    int UpdEveryFinish = 960;
};

const TDueCase DueCases[] = {
    // The plans of the examples.
    {.Name = "weekly on Sunday at 9:00 already attempted today",
     .Expected = At(2007, 4, 29, 9, 0),
     .UpdWhen = 2,
     .UpdDays = SundayBit,
     .UpdTime = 540},
    {.Name = "weekly on Sunday at 16:00",
     .Expected = At(2007, 4, 22, 16, 0),
     .UpdWhen = 2,
     .UpdDays = SundayBit,
     .UpdTime = 960},
    {.Name = "weekly on Monday",
     .Expected = At(2007, 4, 23, 16, 0),
     .UpdWhen = 2,
     .UpdDays = Monday,
     .UpdTime = 960},
    {.Name = "monthly on the 1st",
     .Expected = At(2007, 5, 1, 16, 0),
     .UpdWhen = 3,
     .UpdDate = 1,
     .UpdTime = 960},
    {.Name = "monthly on today's date, later today",
     .Expected = At(2007, 4, 22, 16, 0),
     .UpdWhen = 3,
     .UpdDate = 22,
     .UpdTime = 960},
    {.Name = "monthly on today's date, already attempted",
     .Expected = At(2007, 5, 22, 9, 0),
     .UpdWhen = 3,
     .UpdDate = 22,
     .UpdTime = 540},
    {.Name = "hourly on Sunday: the slot equal to the last attempt counts as attempted",
     .Expected = At(2007, 4, 22, 12, 0),
     .UpdWhen = 2,
     .UpdDays = SundayBit,
     .UpdEveryTime = 60},
    {.Name = "hourly on Saturday, asked on Saturday",
     .Expected = At(2007, 4, 21, 12, 0),
     .From = At(2007, 4, 21, 11, 0),
     .UpdWhen = 2,
     .UpdDays = Saturday,
     .UpdEveryTime = 60},
    {.Name = "hourly on Monday, asked on Sunday",
     .Expected = At(2007, 4, 23, 9, 0),
     .UpdWhen = 2,
     .UpdDays = Monday,
     .UpdEveryTime = 60},
    {.Name = "one-off at once", .Expected = Sunday, .SchWhen = 0},
    {.Name = "one-off on Monday, asked on a Monday",
     .Expected = At(2007, 4, 30, 23, 0),
     .From = At(2007, 4, 23, 11, 0),
     .SchWhen = 2,
     .SchDay = 2},
    {.Name = "one-off on the 31st in April",
     .Expected = At(2007, 4, 30, 23, 0),
     .From = At(2007, 4, 15, 11, 0),
     .SchWhen = 3,
     .SchDate = 31},
    {.Name = "one-off on the 15th, asked on the 15th",
     .Expected = At(2007, 5, 15, 23, 0),
     .From = At(2007, 4, 15, 11, 0),
     .SchWhen = 3,
     .SchDate = 15},
    // More one-off days.
    {.Name = "one-off today", .Expected = At(2007, 4, 22, 23, 0), .SchWhen = 2, .SchDay = 0},
    {.Name = "one-off tomorrow", .Expected = At(2007, 4, 23, 23, 0), .SchWhen = 2, .SchDay = 1},
    {.Name = "one-off on Sunday, asked on Saturday",
     .Expected = At(2007, 4, 22, 23, 0),
     .From = At(2007, 4, 21, 11, 0),
     .SchWhen = 2,
     .SchDay = 8},
    {.Name = "one-off planned before the update",
     .Expected = At(2007, 4, 23, 23, 0),
     .SchWhen = 2,
     .SchDay = 1,
     .UpdWhen = 2,
     .UpdDays = SundayBit,
     .UpdTime = 960},
    // Leap years.
    {.Name = "monthly on the 30th in February of a leap year",
     .Expected = At(2008, 2, 29, 16, 0),
     .From = At(2008, 2, 10, 11, 0),
     .UpdWhen = 3,
     .UpdDate = 30,
     .UpdTime = 960},
    {.Name = "monthly on the 29th in February of a common year",
     .Expected = At(2007, 2, 28, 16, 0),
     .From = At(2007, 2, 10, 11, 0),
     .UpdWhen = 3,
     .UpdDate = 29,
     .UpdTime = 960},
    {.Name = "February 1900 has 28 days",
     .Expected = At(1900, 2, 28, 16, 0),
     .From = At(1900, 2, 10, 11, 0),
     .UpdWhen = 3,
     .UpdDate = 29,
     .UpdTime = 960},
    {.Name = "February 2000 has 29 days",
     .Expected = At(2000, 2, 29, 16, 0),
     .From = At(2000, 2, 10, 11, 0),
     .UpdWhen = 3,
     .UpdDate = 31,
     .UpdTime = 960},
    {.Name = "one-off on the 30th from 31 January of a leap year",
     .Expected = At(2004, 2, 29, 23, 0),
     .From = At(2004, 1, 31, 11, 0),
     .SchWhen = 3,
     .SchDate = 30},
    // Month and year ends.
    {.Name = "monthly on the 31st, done on 31 January: next is 28 February",
     .Expected = At(2007, 2, 28, 9, 0),
     .From = At(2007, 1, 31, 11, 0),
     .UpdWhen = 3,
     .UpdDate = 31,
     .UpdTime = 540},
    {.Name = "monthly on the 31st, done on 31 December: next is 31 January",
     .Expected = At(2008, 1, 31, 9, 0),
     .From = At(2007, 12, 31, 11, 0),
     .UpdWhen = 3,
     .UpdDate = 31,
     .UpdTime = 540},
    {.Name = "one-off on the 5th asked on 20 December",
     .Expected = At(2008, 1, 5, 23, 0),
     .From = At(2007, 12, 20, 11, 0),
     .SchWhen = 3,
     .SchDate = 5},
    {.Name = "monthly on the 1st asked on 30 April 2007",
     .Expected = At(2007, 5, 1, 16, 0),
     .From = At(2007, 4, 30, 11, 0),
     .UpdWhen = 3,
     .UpdDate = 1,
     .UpdTime = 960},
    {.Name = "monthly on day 0 counts as the 1st",
     .Expected = At(2007, 5, 1, 16, 0),
     .UpdWhen = 3,
     .UpdDate = 0,
     .UpdTime = 960},
    {.Name = "monthly beyond any month's end is its last day",
     .Expected = At(2007, 4, 30, 16, 0),
     .UpdWhen = 3,
     .UpdDate = 40,
     .UpdTime = 960},
    // The end of the day.
    {.Name = "window to the end of the day: the last slot is midnight",
     .Expected = At(2007, 4, 23, 0, 0),
     .From = At(2007, 4, 22, 23, 30),
     .UpdWhen = 2,
     .UpdDays = SundayBit,
     .UpdEveryTime = 60,
     .UpdEveryStart = 1380,
     .UpdEveryFinish = 1440},
    {.Name = "window passed today: next week's first slot",
     .Expected = At(2007, 4, 29, 9, 0),
     .From = At(2007, 4, 22, 16, 30),
     .UpdWhen = 2,
     .UpdDays = SundayBit,
     .UpdEveryTime = 60},
    {.Name = "window passed today: the next named day's first slot",
     .Expected = At(2007, 4, 23, 9, 0),
     .From = At(2007, 4, 22, 16, 30),
     .UpdWhen = 2,
     .UpdDays = SundayBit | Monday,
     .UpdEveryTime = 60},
    {.Name = "monthly window passed today: next month's first slot",
     .Expected = At(2007, 5, 22, 9, 0),
     .From = At(2007, 4, 22, 16, 30),
     .UpdWhen = 3,
     .UpdDate = 22,
     .UpdEveryTime = 60},
    {.Name = "once a day at 23:59",
     .Expected = At(2007, 4, 22, 23, 59),
     .UpdWhen = 2,
     .UpdDays = SundayBit,
     .UpdTime = 1439},
    {.Name = "once a day at a negative time counts its absolute value",
     .Expected = At(2007, 4, 22, 16, 0),
     .UpdWhen = 2,
     .UpdDays = SundayBit,
     .UpdTime = -960},
    {.Name = "a repeat of -120 means once at the set time",
     .Expected = At(2007, 4, 22, 16, 0),
     .UpdWhen = 2,
     .UpdDays = SundayBit,
     .UpdTime = 960,
     .UpdEveryTime = -120},
    {.Name = "never attempted: the day's first slot",
     .Expected = At(2007, 4, 22, 9, 0),
     .LastAttempt = 0,
     .UpdWhen = 2,
     .UpdDays = SundayBit,
     .UpdEveryTime = 60},
    // Plans whose arithmetic gives a day in 1899 or no day at all: never
    // due, rather than due at every tick.
    {.Name = "repeating at an interval of 0",
     .Expected = 0,
     .UpdWhen = 2,
     .UpdDays = SundayBit,
     .UpdEveryTime = 0},
    {.Name = "unknown update kind 1", .Expected = 0, .UpdWhen = 1, .UpdDays = SundayBit},
    {.Name = "unknown update kind 4", .Expected = 0, .UpdWhen = 4, .UpdDays = SundayBit},
    {.Name = "weekly with no week day", .Expected = 0, .UpdWhen = 2, .UpdDays = 0},
    {.Name = "weekly with only bits that are no week day",
     .Expected = 0,
     .UpdWhen = 2,
     .UpdDays = 0b11 | 1 << 9},
    {.Name = "repeating weekly with no week day",
     .Expected = 0,
     .UpdWhen = 2,
     .UpdDays = 0,
     .UpdEveryTime = 60},
    {.Name = "unknown one-off day code", .Expected = 0, .SchWhen = 2, .SchDay = 9},
    {.Name = "unknown one-off kind", .Expected = 0, .SchWhen = 4},
    {.Name = "one-off on day 0 of the month", .Expected = 0, .SchWhen = 3, .SchDate = 0},
    {.Name = "no update planned", .Expected = 0, .UpdWhen = 0, .UpdDays = SundayBit},
    // Times that do not exist.
    {.Name = "update time of 24 hours",
     .Expected = 0,
     .UpdWhen = 2,
     .UpdDays = SundayBit,
     .UpdTime = 1440},
    {.Name = "interval of 24 hours",
     .Expected = 0,
     .UpdWhen = 2,
     .UpdDays = SundayBit,
     .UpdEveryTime = 1440},
    {.Name = "window ending after midnight",
     .Expected = 0,
     .UpdWhen = 2,
     .UpdDays = SundayBit,
     .UpdEveryTime = 60,
     .UpdEveryFinish = 1441},
    {.Name = "one-off at 24:00 falls back to the update",
     .Expected = At(2007, 4, 22, 16, 0),
     .SchWhen = 2,
     .SchTime = 1440,
     .UpdWhen = 2,
     .UpdDays = SundayBit,
     .UpdTime = 960},
    {.Name = "monthly on a negative day", .Expected = 0, .UpdWhen = 3, .UpdDate = -5},
};

TEST(NextDownloadTime, DueTimesOfThePlans) {
    for (const TDueCase& Case : DueCases) {
        SCOPED_TRACE(std::string(Case.Name));
        TSite Site(nullptr, 1);
        Site.SetSchWhen(static_cast<std::uint8_t>(Case.SchWhen));
        Site.SetSchDay(static_cast<std::uint8_t>(Case.SchDay));
        Site.SetSchDate(Case.SchDate);
        Site.SetSchTime(Case.SchTime);
        Site.SetUpdWhen(static_cast<std::uint8_t>(Case.UpdWhen));
        Site.SetUpdDays(TDaySet(static_cast<std::uint16_t>(Case.UpdDays)));
        Site.SetUpdDate(Case.UpdDate);
        Site.SetUpdTime(Case.UpdTime);
        Site.SetUpdEveryTime(Case.UpdEveryTime);
        Site.SetUpdEveryStart(Case.UpdEveryStart);
        Site.SetUpdEveryFinish(Case.UpdEveryFinish);
        Site.SetLastUpdate(Case.LastAttempt < 0 ? Case.From : Case.LastAttempt);
        Site.SetLastAttempt(Case.LastAttempt < 0 ? Case.From : Case.LastAttempt);
        EXPECT_EQ(Text(Site.GetNextDownloadTime(Case.From)), Text(Case.Expected));
    }
}

TEST(NextDownloadTime, ANamedScheduleReplacesTheSitesOwnUpdate) {
    TTestSiteOwner Owner;
    TSchedule* Group = Owner.List.Add();
    Group->DateWhen = 2;
    Group->Days = TDaySet(SundayBit);
    Group->TimeWhen = 1;
    // Its interval counts by its absolute value.
    Group->EveryTime = -60;
    Group->EveryStart = 540;
    Group->EveryFinish = 960;
    TSite Site(&Owner, 1);
    Site.SetUpdWhen(3);
    Site.SetLastAttempt(Sunday);
    Site.SetSchWhen(1);
    Site.SetScheduleRefNo(Group->RefNo);
    EXPECT_EQ(Text(Site.GetNextDownloadTime(Sunday)), Text(At(2007, 4, 22, 12, 0)));

    // Not repeating: once at its time.
    Group->TimeWhen = 0;
    Group->AtTime = 960;
    EXPECT_EQ(Text(Site.GetNextDownloadTime(Sunday)), Text(At(2007, 4, 22, 16, 0)));

    // A manual schedule is never due, whatever the site's own plan.
    Group->Manual = true;
    EXPECT_EQ(Site.GetNextDownloadTime(Sunday), 0);

    // A number no schedule has: the site's own monthly plan.
    Site.SetScheduleRefNo(Group->RefNo + 1);
    Site.SetUpdDate(1);
    Site.SetUpdTime(960);
    EXPECT_EQ(Text(Site.GetNextDownloadTime(Sunday)), Text(At(2007, 5, 1, 16, 0)));
}

TEST(NextDownloadTime, CountsFromNowAndFollowsEveryChangeOfThePlan) {
    testsupport::FixedClock Clock(Sunday);
    TSite Site(nullptr, 1);
    Site.SetSchWhen(1);
    Site.SetUpdWhen(2);
    Site.SetUpdDays(TDaySet(SundayBit));
    Site.SetUpdTime(960);
    EXPECT_EQ(Text(Site.GetNextDownloadTime()), Text(At(2007, 4, 22, 16, 0)));
    EXPECT_EQ(Text(Site.NextDownloadTime()), Text(At(2007, 4, 22, 16, 0)));

    // The attempt at 16:00 moves it a week on, without a change event.
    int Changes = 0;
    Site.SetOnChange([&](TSite*) { ++Changes; });
    Changes = 0;
    Clock.Set(At(2007, 4, 22, 16, 0));
    Site.SetLastAttempt(At(2007, 4, 22, 16, 0));
    EXPECT_EQ(Text(Site.NextDownloadTime()), Text(At(2007, 4, 29, 16, 0)));
    EXPECT_EQ(Changes, 0);

    // A new update time recomputes it and raises one change event.
    Site.SetUpdTime(1020);
    EXPECT_EQ(Text(Site.NextDownloadTime()), Text(At(2007, 4, 22, 17, 0)));
    EXPECT_EQ(Changes, 1);
    Site.SetLastUpdate(At(2007, 4, 22, 16, 5));
    EXPECT_EQ(Changes, 2);
}

} // namespace
