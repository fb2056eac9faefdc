/*
 * Checks date and time values held as a count of days, where day 0 is 30 December 1899 and the
 * fraction is the time of day. The tests build a value with the encode functions, pass it through
 * a conversion and compare the text, parts or number that comes out. Where an exact result depends
 * on the present moment, a FixedClock object holds Now() still for its scope, and ZoneSetting does
 * the like for the local zone. Bad input shows up in different ways that callers must tell apart:
 * EConvertError, a plain 0 or an empty optional.
 */
#include "foundation/SysUtil2.h"

#include "foundation/Exception.h"
#include "tests/support/FixedClock.h"

#include <cstdlib>
#include <ctime>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using testing::StrEq;
using testing::ThrowsMessage;

using testsupport::FixedClock;
using testsupport::ZoneSetting;

// A Sunday, shared by the tests for weekdays and internet dates. It is computed before the first
// test runs, so EncodeDateTime must not need anything that a test sets up.
const TDateTime November6 = EncodeDateTime(1994, 11, 6, 8, 49, 37, 0);

TEST(DateTime, EncodeDecodeAndWeekday) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
    EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
    EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    // Before day 0 the fraction still counts forward from midnight: -1.25 is day -1 plus a quarter
    // of a day, so 06:00 on 29 December, not 18:00 on the 28th.
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);

    const TDateTimeParts P = DecodeDateTime(EncodeDateTime(2024, 2, 29, 23, 59, 58, 999));
    EXPECT_EQ((std::vector<int>{P.Year, P.Month, P.Day, P.Hour, P.Minute, P.Second, P.MilliSecond}),
              (std::vector<int>{2024, 2, 29, 23, 59, 58, 999}));
    const TDateTimeParts Before = DecodeDateTime(-1.25);
    EXPECT_EQ((std::vector<int>{Before.Year, Before.Month, Before.Day, Before.Hour}),
              (std::vector<int>{1899, 12, 29, 6}));
    // A hair before midnight rounds into the next day, never to 24:00.
    const TDateTimeParts Late = DecodeDateTime(EncodeDate(2000, 1, 1) + 0.9999999999);
    EXPECT_EQ((std::vector<int>{Late.Day, Late.Hour}), (std::vector<int>{2, 0}));
    // A number far outside the calendar decodes to year 0 instead of raising, so year 0 marks a
    // value that is no date.
    EXPECT_EQ(DecodeDateTime(1e300).Year, 0);

    // Weekdays run from 0 for Sunday to 6 for Saturday. The value -1.25 lies on Friday the 29th,
    // so the day must come from the whole part, also below zero.
    EXPECT_EQ(DayOfWeek(November6), 0);
    EXPECT_EQ(DayOfWeek(0), 6);
    EXPECT_EQ(DayOfWeek(-1.25), 5);

    // 1900 is no leap year, since centuries need to divide by 400, and years outside 1 to 9999 are
    // refused like a wrong month or day.
    for (const auto& [Y, M, D] : std::vector<std::tuple<int, int, int>>{
             {1900, 2, 29}, {2023, 13, 1}, {2023, 0, 1}, {2023, 4, 31}, {0, 1, 1}, {10000, 1, 1}}) {
        EXPECT_THAT([&] { EncodeDate(Y, M, D); },
                    ThrowsMessage<EConvertError>(StrEq("Invalid argument to date encode")));
    }
    EXPECT_THAT([] { EncodeTime(24, 0, 0, 0); },
                ThrowsMessage<EConvertError>(StrEq("Invalid argument to time encode")));
}

TEST(DateTime, SystemClockAndTimeT) {
    const std::time_t T = std::time(nullptr);
    const TDateTime N = Now();
    // The two clock readings are taken one after the other and may straddle a second, so five
    // seconds of difference are allowed.
    EXPECT_NEAR(N, TimeTToDateTime(T), 5.0 / 86400);
    EXPECT_EQ(DateTimeToTimeT(TimeTToDateTime(T)), T);
    {
        FixedClock Clock(November6);
        EXPECT_EQ(Now(), November6);
    }
    // The fixed time must end with the block, or later tests would go on seeing 1994.
    EXPECT_NEAR(Now(), N, 60.0 / 86400);
}

TEST(DateUtil, MakeFourDigitYear) {
    const std::vector<std::tuple<int, int, int>> Cases = {
        {50, 2010, 1950}, {90, 2010, 1990}, {5, 2010, 2005},  {30, 2010, 2030},
        {50, 2090, 2050}, {90, 2090, 2090}, {10, 2090, 2110}, {5, 2090, 2105},
    };
    // The second argument, 20, is how far a year may lie ahead of the base. With base 2010, 30
    // gives 2030, just 20 ahead, while 50 would be 40 ahead and falls back to 1950. With base
    // 2090, 10 moves on to 2110.
    for (const auto& [Year, Base, Expected] : Cases) {
        EXPECT_EQ(MakeFourDigitYear(Year, 20, Base), Expected) << Year << "/" << Base;
    }
    FixedClock Clock(EncodeDate(2010, 6, 1));
    // A base of 0 stands for the current year, here 2010 from the fixed clock.
    EXPECT_EQ(MakeFourDigitYear(50, 20, 0), 1950);
}

TEST(DateUtil, ReadsTheThreeInternetForms) {
    FixedClock Clock(EncodeDate(2024, 3, 1));
    // Besides the three forms, this covers a one-digit day, a month in capitals, a missing zone
    // and a day padded with zero. The two-digit year 94 becomes 1994 because 2094 would lie too
    // far ahead of 2024.
    for (const char* Text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                             "Sun Nov  6 08:49:37 1994", "Sun, 6 Nov 1994 08:49:37 GMT",
                             "Sun, 06 NOV 1994 08:49:37", "Sun Nov 06 08:49:37 1994"}) {
        EXPECT_EQ(InternetStrToDateTime(Text), November6) << Text;
    }
    // Text one character shorter than the shortest form gives 0 without an exception, unlike the
    // longer malformed texts in BadInternetDatesRaise.
    EXPECT_EQ(InternetStrToDateTime("Sun Nov  6 08:49:37 199"), 0); // 23 characters
    EXPECT_EQ(InternetStrToDateTime(""), 0);
}

TEST(DateUtil, TwoDigitYearsFollowTheCurrentYear) {
    FixedClock Clock(EncodeDate(2090, 3, 1));
    // The same text as in the test above now means 2094, only four years ahead of the clock.
    EXPECT_EQ(DecodeDateTime(InternetStrToDateTime("Sunday, 06-Nov-94 08:49:37 GMT")).Year, 2094);
}

TEST(DateUtil, BadInternetDatesRaise) {
    const auto FormatError = ThrowsMessage<EConvertError>(StrEq("Error in date format"));
    // No comma, or a comma so late that the fields would lie past the text.
    EXPECT_THAT([] { InternetStrToDateTime("Sunday 06 Nov 1994 08:49:37 GMT"); }, FormatError);
    EXPECT_THAT([] { InternetStrToDateTime("XXXXXXXXXXXXXXXXXXXXXXXXXXXXX,"); }, FormatError);
    EXPECT_THAT([] { InternetStrToDateTime("Sunday 06 Nov 1994 08:49, GMT"); }, FormatError);
    EXPECT_THAT([] { InternetStrToDateTime("XXXXXXXXXXXXXXXXXX, 06 Nov 1994"); }, FormatError);
    EXPECT_THAT([] { InternetStrToDateTime("Sun, 06 Foo 1994 08:49:37 GMT"); }, FormatError);
    // Here the fields are in place but hold no valid number, day or hour. Just the exception type
    // is fixed, not its message.
    EXPECT_THROW(InternetStrToDateTime("Sun, 06 Nov 1994 08:4x:37 GMT"), EConvertError);
    EXPECT_THROW(InternetStrToDateTime("Sun, 31 Feb 1994 08:49:37 GMT"), EConvertError);
    EXPECT_THROW(InternetStrToDateTime("Sun, 06 Nov 1994 25:49:37 GMT"), EConvertError);

    EXPECT_EQ(MonthFromName("NOV"), 11);
    EXPECT_EQ(MonthFromName("jan"), 1);
    EXPECT_THAT([] { MonthFromName("Foo"); }, FormatError);
    // Only the three-letter name is accepted, in either case; a full month name is an error, not
    // cut short.
    EXPECT_THAT([] { MonthFromName("November"); }, FormatError);
}

TEST(DateUtil, WritesInternetDatesThatReadBack) {
    const std::string Text = DateTimeToInternetStr("GMT", November6);
    EXPECT_EQ(Text, "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(InternetStrToDateTime(Text), November6);
    // The zone name is appended as given and the clock fields are not shifted to suit it.
    EXPECT_EQ(DateTimeToInternetStr("XYZ", EncodeDateTime(2001, 1, 5, 0, 0, 9, 0)),
              "Fri, 05 Jan 2001 00:00:09 XYZ");
    {
        ZoneSetting Zone("EST5EDT");
        // With no name passed, the local zone supplies it, using the standard-time name because
        // the date is in November. The hour stays 08.
        EXPECT_EQ(DateTimeToInternetStr("", November6), "Sun, 06 Nov 1994 08:49:37 EST");
    }
    {
        ZoneSetting Zone("GMT0BST");
        EXPECT_EQ(DateTimeToInternetStr("", November6), "Sun, 06 Nov 1994 08:49:37 GMT");
    }
}

TEST(DateUtil, CompactDates) {
    EXPECT_EQ(CompactStrToDateTime("19991231235959"), EncodeDateTime(1999, 12, 31, 23, 59, 59, 0));
    EXPECT_EQ(CompactStrToDateTime("20240101"), EncodeDate(2024, 1, 1));
    // Seconds that are not digits count as 0, whereas a month of 00 below raises.
    EXPECT_EQ(CompactStrToDateTime("202401011230xx"), EncodeDateTime(2024, 1, 1, 12, 30, 0, 0));
    EXPECT_THROW(CompactStrToDateTime(""), EConvertError);
    EXPECT_THROW(CompactStrToDateTime("19990031000000"), EConvertError);
}

TEST(DateUtil, StoredDateTimesReadBackExactly) {
    const std::vector<std::pair<TDateTime, std::string>> Cases = {
        {0, "1899-12-30 00:00:00.000"},
        {EncodeDateTime(2024, 2, 29, 23, 59, 58, 987), "2024-02-29 23:59:58.987"},
        {EncodeDateTime(1, 1, 1, 0, 0, 0, 1), "0001-01-01 00:00:00.001"},
        {EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), "1899-12-29 06:00:00.000"},
    };
    for (const auto& [D, Text] : Cases) {
        EXPECT_EQ(DateTimeToStoredStr(D), Text);
        // The comparison is exact, without a tolerance, so the text must carry enough to rebuild
        // the same double, even for year 1 and for times before day 0.
        EXPECT_EQ(StoredStrToDateTime(Text), D) << Text;
    }
    EXPECT_EQ(StoredStrToDateTime("2024-03-01 12:30"), EncodeDateTime(2024, 3, 1, 12, 30, 0, 0));
    EXPECT_EQ(StoredStrToDateTime("2024-03-01 12:30:15"),
              EncodeDateTime(2024, 3, 1, 12, 30, 15, 0));
    // Seconds and milliseconds may be left out, but minutes may not. A fourth decimal, a dot
    // without digits, a doubled blank or a sign makes the whole text invalid, and the result is
    // empty instead of an exception.
    for (const char* Bad :
         {"", "2024-03-01", "01/03/2024 12:30:00", "2024-02-30 00:00:00", "2024-03-01 24:00:00",
          "2024-03-01 12:30:00.1000", "2024-03-01 12", "2024-03-01 12:30:00:00",
          "2024-03-01  12:30", "-2024-03-01 12:30", "2024-03-01 12:30:00."}) {
        EXPECT_EQ(StoredStrToDateTime(Bad), std::nullopt) << Bad;
    }
}

TEST(DateUtil, SameDateTimeComparesToTheMillisecond) {
    const TDateTime A = EncodeDateTime(2020, 5, 4, 3, 2, 1, 500);
    // The added 0.0001 second is a tenth of a millisecond, too little to count as a difference.
    EXPECT_TRUE(SameDateTime(A, A + 0.0001 / 86400));
    EXPECT_FALSE(SameDateTime(A, EncodeDateTime(2020, 5, 4, 3, 2, 1, 501)));
    EXPECT_FALSE(SameDateTime(A, A + 1));
}

TEST(DateUtil, FriendlyDates) {
    const TDateTime Wednesday = EncodeDateTime(2024, 3, 13, 9, 0, 0, 0);
    // Calendar days decide, not spans of 24 hours: 0.9 day before 09:00 is 11:24 on Tuesday, hence
    // Yesterday. Weekday names reach six days either way, because at seven the name would be that
    // of the reference day itself.
    const std::vector<std::pair<TDateTime, std::string>> Cases = {
        {Wednesday + 0.5, "Today"},     {Wednesday - 0.9, "Yesterday"},
        {Wednesday + 1, "Tomorrow"},    {Wednesday - 6, "Thursday"},
        {Wednesday + 6, "Tuesday"},     {Wednesday - 7, "2024-03-06"},
        {Wednesday - 10, "2024-03-03"}, {Wednesday + 7, "2024-03-20"},
    };
    for (const auto& [D, Expected] : Cases) {
        EXPECT_EQ(FriendlyDateStr(D, Wednesday), Expected) << D;
    }
    FixedClock Clock(Wednesday);
    EXPECT_EQ(FriendlyDateStr(EncodeDateTime(2024, 3, 12, 12, 0, 0, 0)), "Yesterday");
    EXPECT_EQ(FriendlyDateStr(Wednesday - 10), "2024-03-03");
}

TEST(DateUtil, AmPmTimes) {
    // Hours 0 and 12 both print as 12, told apart by am and pm. The hour is not padded, the
    // minutes are, and a date part is ignored.
    const std::vector<std::pair<TDateTime, std::string>> Cases = {
        {EncodeTime(13, 5, 0, 0), "1:05pm"},
        {EncodeTime(0, 30, 0, 0), "12:30am"},
        {EncodeTime(12, 0, 0, 0), "12:00pm"},
        {EncodeTime(9, 5, 0, 0), "9:05am"},
        {EncodeDate(2000, 1, 1) + EncodeTime(23, 59, 0, 0), "11:59pm"},
    };
    for (const auto& [T, Expected] : Cases) {
        EXPECT_EQ(TimeToAmPmStr(T), Expected);
    }
}

TEST(DateUtil, LongTimes) {
    // Milliseconds are cut off, not rounded, so 7.999 seconds stays 07.
    EXPECT_EQ(LongTimeStr(EncodeTime(9, 5, 7, 999)), "09:05:07");
    EXPECT_EQ(LongTimeStr(EncodeDate(2000, 1, 1) + EncodeTime(23, 59, 59, 0)), "23:59:59");
    EXPECT_EQ(LongTimeStr(EncodeDate(2000, 1, 1)), "00:00:00");
}

} // namespace
