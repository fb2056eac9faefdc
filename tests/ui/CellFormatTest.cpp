/*
 * Pins down the text that grid cells show for numbers, strings and dates. The first three tests
 * cover format strings with a single argument, including those that must raise an error; the last
 * covers date and time patterns. The cases are tables of format and expected text, and the format
 * is printed on failure to identify the row.
 */
#include "ui/controls/CellFormat.h"

#include "foundation/DateTime.h"

#include "tests/support/ErrorMessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using testsupport::ErrorMessage;

// Without a precision, %f and %n give two decimals and %e gives 15 significant digits. For %e the
// precision counts all digits, so %.3e turns 0.00012345 into 1.23E-004. With %.3g, 1234.5 has more
// whole digits than the precision allows and becomes 1.23E3, while 12.34 stays 12.3. A negative
// value that rounds to zero loses its sign.
TEST(CellFormat, FloatArgument) {
    const struct {
        const char* Format;
        double Value;
        const char* Expected;
    } Cases[] = {
        {"%.2f", 3, "3.00"},
        {"%f", 2.5, "2.50"},
        {"%.0f", 2.75, "3"},
        {"%.1f", -0.04, "0.0"},
        {"%8.1f", 3.14159, "     3.1"},
        {"%-8.1f|", 3.14159, "3.1     |"},
        {"%0:.3f", 1.0, "1.000"},
        {"%n", 1234567.891, "1,234,567.89"},
        {"%.0n", -1234567, "-1,234,567"},
        {"%e", 1500, "1.50000000000000E+003"},
        {"%.3e", -0.00012345, "-1.23E-004"},
        {"%g", 0.1, "0.1"},
        {"%g", 1e20, "1E20"},
        {"%.3g", 1234.5, "1.23E3"},
        {"%.3g", 12.34, "12.3"},
        {"Size: %.1f kB (100%%)", 12.25, "Size: 12.2 kB (100%)"},
        {"%.2f", std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {"no argument", 5, "no argument"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(FormatFloatArgument(Case.Format, Case.Value), Case.Expected) << Case.Format;
    }
}

TEST(CellFormat, StringArgument) {
    EXPECT_EQ(FormatStringArgument("[%s]", "abc"), "[abc]");
    EXPECT_EQ(FormatStringArgument("[%5s]", "abc"), "[  abc]");
    EXPECT_EQ(FormatStringArgument("[%-5s]", "abc"), "[abc  ]");
    EXPECT_EQ(FormatStringArgument("[%.2s]", "abc"), "[ab]");
}

// The cases cover a conversion of the wrong type, a second argument that is not supplied, an index
// past the only argument, a format that ends before its conversion letter, and a width or
// precision that is too large. All give the same message with the format quoted.
TEST(CellFormat, FormatsThatDoNotFitTheArgumentRaise) {
    const struct {
        const char* Format;
        bool String;
    } Cases[] = {
        {"%d", false},           {"%s", false},         {"%x", false}, {"%f", true},
        {"%.2f %.2f", false},    {"%1:f", false},       {"%", false},  {"%5", true},
        {"%99999999999s", true}, {"%.9999999f", false},
    };
    for (const auto& Case : Cases) {
        const std::string Error = ErrorMessage([&] {
            if (Case.String) {
                FormatStringArgument(Case.Format, "x");
            } else {
                FormatFloatArgument(Case.Format, 1);
            }
        });
        EXPECT_EQ(Error,
                  "Format '" + std::string(Case.Format) + "' invalid or incompatible with argument")
            << Case.Format;
    }
}

// The letters mm mean minutes after an hour and the month elsewhere: "hh:mm" gives 14:05, but
// "yyyy-mm-dd" gives 03. A morning or afternoon marker anywhere in the pattern changes the hour
// before it to the 12-hour clock, so 14 becomes 2.
TEST(CellFormat, DateTime) {
    // Wednesday, 15 March 2023, 14:05:09.007
    const TDateTime Value = EncodeDateTime(2023, 3, 15, 14, 5, 9, 7);
    const struct {
        const char* Format;
        const char* Expected;
    } Cases[] = {
        {"ddddd", "2023-03-15"},
        {"dddddd", "Wednesday, 15 March 2023"},
        {"d/m/yy", "15-3-23"},
        {"dd mmm yyyy", "15 Mar 2023"},
        {"ddd, mmmm d", "Wed, March 15"},
        {"dddd", "Wednesday"},
        {"hh:mm", "14:05"},
        {"h:nn:ss.zzz", "14:05:09.007"},
        {"hh:nn am/pm", "02:05 pm"},
        {"h:nn AM/PM", "2:05 PM"},
        {"h:nn a/p", "2:05 p"},
        {"h ampm", "2 PM"},
        {"t", "14:05"},
        {"tt", "14:05:09"},
        {"c", "2023-03-15 14:05:09"},
        {"'Day' d \"of\" mmmm", "Day 15 of March"},
        {"yyyy-mm-dd", "2023-03-15"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(FormatDateTime(Case.Format, Value), Case.Expected) << Case.Format;
    }
    // A value at exactly midnight has no time part, and "c" then shows the date alone.
    EXPECT_EQ(FormatDateTime("c", EncodeDate(2023, 3, 15)), "2023-03-15");
    // Hour 0 is written as 12 on the 12-hour clock.
    EXPECT_EQ(FormatDateTime("h:nn am/pm", EncodeDateTime(2023, 3, 15, 0, 30, 0, 0)), "12:30 am");
}

} // namespace
