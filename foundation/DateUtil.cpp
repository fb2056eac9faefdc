/*
 * Converts TDateTime values to fixed English text and back. The readers cut their text at fixed
 * positions or at separators, turn the pieces into integers and leave the check of the whole date
 * to EncodeDateTime. The writers split the value with DecodeDateTime and join padded numbers with
 * names from the tables. A malformed Internet date raises EConvertError, while a malformed stored
 * date gives an empty optional.
 */
#include "foundation/DateUtil.h"

#include "foundation/Exception.h"
#include "foundation/StringUtil.h"
#include "platform/ByteText.h"

#include <algorithm>
#include <cmath>
#include <ctime>

// MonthFromName looks lower-cased text up here and returns the index plus one, so the entries must
// stay lower-case and in calendar order.
const std::array<std::string_view, 12> LowerMonthNames = {"jan", "feb", "mar", "apr", "may", "jun",
                                                          "jul", "aug", "sep", "oct", "nov", "dec"};
const std::array<std::string_view, 12> InternetMonthNames = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// DayOfWeek indexes this table and LongDayNames directly, so Sunday must stay at index 0 in both.
const std::array<std::string_view, 7> InternetDayNames = {"Sun", "Mon", "Tue", "Wed",
                                                          "Thu", "Fri", "Sat"};
const std::array<std::string_view, 7> LongDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};

namespace {

[[noreturn]] void DateFormatError() {
    throw EConvertError("Error in date format");
}

// Characters From to To of S, counted from 1 as the date layouts are
// described; a field that does not lie wholly inside S is a format error.
std::string_view Field(std::string_view S, int From, int To) {
    // The cast of To comes last because the first two tests have by then ruled out a negative
    // value, which would wrap.
    if (From < 1 || To < From || static_cast<std::size_t>(To) > S.size()) {
        DateFormatError();
    }
    return S.substr(static_cast<std::size_t>(From - 1), static_cast<std::size_t>(To - From + 1));
}

char CharAt(std::string_view S, int Pos) {
    return Field(S, Pos, Pos).front();
}

int Number(std::string_view S, int From, int To) {
    return StrToInt(Field(S, From, To));
}

std::string ZeroPadded(int Value, std::size_t Width) {
    std::string Text = std::to_string(Value);
    return Text.size() < Width ? std::string(Width - Text.size(), '0') + Text : Text;
}

// An entry of a name table, or nothing for an index a decoded out-of-range
// date can give (month 0).
std::string_view NameAt(const auto& Table, int Index) {
    return Index >= 0 && static_cast<std::size_t>(Index) < Table.size()
               ? Table[static_cast<std::size_t>(Index)]
               : std::string_view();
}

int CurrentYear() {
    return DecodeDateTime(Now()).Year;
}

int64_t WholeDays(TDateTime D) {
    // The finite test and the clamp must precede the cast, since converting a NaN or a value
    // beyond int64_t is undefined. Truncation drops the time: 34644.9 gives 34644.
    return std::isfinite(D) ? static_cast<int64_t>(std::trunc(std::clamp(D, -3.0e6, 3.0e6))) : 0;
}

} // namespace

TDateTime InternetStrToDateTime(std::string_view S) {
    // The asctime layout has exactly 24 characters; the test also keeps the S[3] below inside the
    // text.
    if (S.size() < 24) {
        return 0;
    }
    TDateTimeParts P;
    if (S[3] == ' ') {
        // asctime: Sun Nov  6 08:49:37 1994
        P.Year = Number(S, 21, 24);
        P.Month = MonthFromName(Field(S, 5, 7));
        std::string_view DayText = Field(S, 9, 10);
        // A one-digit day is padded, so " 6" becomes "6". For an all-blank field the search
        // returns npos, and the min keeps remove_prefix within bounds.
        DayText.remove_prefix(std::min(DayText.find_first_not_of(' '), DayText.size()));
        P.Day = StrToInt(DayText.substr(0, DayText.find(' ')));
        P.Hour = Number(S, 12, 13);
        P.Minute = Number(S, 15, 16);
        P.Second = Number(S, 18, 19);
    } else {
        // RFC 1123 or RFC 850: the weekday name, of any length, ends at the comma.
        const std::size_t Comma = S.find(',');
        if (Comma == std::string_view::npos) {
            DateFormatError();
        }
        // B is the distance of the comma from its place in "Sun, 06 Nov 1994", and every position
        // below is that layout's position plus B. For "Sunday," the comma has index 6, so B is 3
        // and the day is at 9 to 10.
        int B = static_cast<int>(Comma) + 1 - 4;
        const char DayDigit = CharAt(S, B + 7);
        // In "Sun, 6 Nov 1994" position 7 is a blank, so B becomes -1 and the month is read from 8
        // to 10.
        if (DayDigit < '0' || DayDigit > '9') {
            --B; // a one-digit day
        }
        int T = 0;
        // A blank here means a two-digit year. The time then starts two characters earlier, which
        // T makes up for.
        if (CharAt(S, B + 15) != ' ') {
            P.Year = Number(S, B + 13, B + 16);
        } else {
            P.Year = MakeFourDigitYear(Number(S, B + 13, B + 14), 20, 0);
            T = -2;
        }
        P.Month = MonthFromName(Field(S, B + 9, B + 11));
        P.Day = Number(S, B + 6, B + 7);
        P.Hour = Number(S, B + T + 18, B + T + 19);
        P.Minute = Number(S, B + T + 21, B + T + 22);
        P.Second = Number(S, B + T + 24, B + T + 25);
    }
    return EncodeDateTime(P.Year, P.Month, P.Day, P.Hour, P.Minute, P.Second, 0);
}

std::string DateTimeToInternetStr(std::string_view Zone, TDateTime D) {
    std::string ZoneText(Zone);
    if (ZoneText.empty()) {
        // tzname is only sure to reflect the system's zone after tzset has run.
        tzset();
        ZoneText = std::string(tzname[0] != nullptr ? tzname[0] : "").substr(0, 3);
    }
    const TDateTimeParts P = DecodeDateTime(D);
    std::string Result(NameAt(InternetDayNames, DayOfWeek(D)));
    Result += ", " + ZeroPadded(P.Day, 2) + " ";
    Result += NameAt(InternetMonthNames, P.Month - 1);
    Result += " " + ZeroPadded(P.Year, 4) + " " + ZeroPadded(P.Hour, 2) + ":" +
              ZeroPadded(P.Minute, 2) + ":" + ZeroPadded(P.Second, 2) + " " + ZoneText;
    return Result;
}

int MonthFromName(std::string_view S) {
    const std::string Lower = platform::AsciiLowerCase(S);
    const auto It = std::find(LowerMonthNames.begin(), LowerMonthNames.end(), Lower);
    if (It == LowerMonthNames.end()) {
        DateFormatError();
    }
    return static_cast<int>(It - LowerMonthNames.begin()) + 1;
}

int MakeFourDigitYear(int Year, int Window, int BaseYear) {
    if (BaseYear == 0) {
        BaseYear = CurrentYear();
    }
    const int B = BaseYear % 100;
    const int Century = BaseYear - B;
    // The window ends within BaseYear's century, so only years past its end move back: with base
    // 2024 and window 20, 44 gives 2044 and 45 gives 1945.
    if (B <= 100 - Window) {
        return Year <= B + Window ? Century + Year : Century - 100 + Year;
    }
    // The window reaches into the next century: with base 1995 and window 20 the limit is 115, so
    // 15 gives 2015 and 16 gives 1916.
    return Year + 100 <= B + Window ? Century + 100 + Year : Century + Year;
}

TDateTime CompactStrToDateTime(std::string_view S) {
    const auto Part = [S](std::size_t From, std::size_t Length) {
        // substr throws for a start beyond the end, so a field past the text is passed as empty;
        // "19941106" therefore reads as midnight.
        return SafeStrToInt(From < S.size() ? S.substr(From, Length) : std::string_view());
    };
    return EncodeDateTime(Part(0, 4), Part(4, 2), Part(6, 2), Part(8, 2), Part(10, 2), Part(12, 2),
                          0);
}

namespace {

// Splits S at every Separator into unsigned decimal numbers, at least Least
// and at most Out.size() of them; false for anything else.
template <std::size_t Size>
bool ReadNumbers(std::string_view S, char Separator, std::size_t Least,
                 std::array<int, Size>& Out) {
    std::size_t Count = 0;
    for (;;) {
        const std::size_t Stop = S.find(Separator);
        const std::string_view Digits = S.substr(0, Stop);
        // The count is tested before Out is written. Four digits cannot overflow an int, and
        // signs, blanks and empty pieces, as in "12::30" or after a trailing separator, are
        // refused before StrToInt sees them.
        if (Count == Size || Digits.empty() || Digits.size() > 4 ||
            Digits.find_first_not_of("0123456789") != std::string_view::npos) {
            return false;
        }
        Out[Count++] = StrToInt(Digits);
        if (Stop == std::string_view::npos) {
            return Count >= Least;
        }
        S.remove_prefix(Stop + 1);
    }
}

} // namespace

std::string DateTimeToStoredStr(TDateTime D) {
    const TDateTimeParts P = DecodeDateTime(D);
    // The date half is ShortDateStr's text, so changing that display format would also change what
    // StoredStrToDateTime must read.
    return ShortDateStr(D) + " " + ZeroPadded(P.Hour, 2) + ":" + ZeroPadded(P.Minute, 2) + ":" +
           ZeroPadded(P.Second, 2) + "." + ZeroPadded(P.MilliSecond, 3);
}

std::optional<TDateTime> StoredStrToDateTime(std::string_view S) {
    const std::size_t Blank = S.find(' ');
    if (Blank == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view TimeText = S.substr(Blank + 1);
    std::array<int, 1> MilliSecond{};
    if (const std::size_t Point = TimeText.find('.'); Point != std::string_view::npos) {
        // A second point would yield a second number, which the one-element array refuses.
        if (!ReadNumbers(TimeText.substr(Point + 1), '.', 1, MilliSecond)) {
            return std::nullopt;
        }
        TimeText = TimeText.substr(0, Point);
    }
    std::array<int, 3> Date{};
    std::array<int, 3> Time{};
    // A time of two numbers leaves Time[2] at its initial 0.
    if (!ReadNumbers(S.substr(0, Blank), '-', 3, Date) || !ReadNumbers(TimeText, ':', 2, Time)) {
        return std::nullopt;
    }
    try {
        return EncodeDateTime(Date[0], Date[1], Date[2], Time[0], Time[1], Time[2], MilliSecond[0]);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

bool SameDateTime(TDateTime A, TDateTime B) {
    // Comparing the decoded parts ignores differences in the doubles too small to change a
    // millisecond.
    return DecodeDateTime(A) == DecodeDateTime(B);
}

std::string FriendlyDateStr(TDateTime D, TDateTime R) {
    if (R == 0) {
        R = Now();
    }
    const int64_t Day = WholeDays(D);
    const int64_t Reference = WholeDays(R);
    if (Day == Reference) {
        return "Today";
    }
    if (Day == Reference - 1) {
        return "Yesterday";
    }
    if (Day == Reference + 1) {
        return "Tomorrow";
    }
    // Six days is the limit because the day a week away has the same weekday name as R.
    if (Day >= Reference - 6 && Day <= Reference + 6) {
        return LongDayNameStr(D);
    }
    return ShortDateStr(D);
}

std::string TimeToAmPmStr(TDateTime T) {
    const TDateTimeParts P = DecodeDateTime(T);
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int Hour12 = P.Hour % 12 == 0 ? 12 : P.Hour % 12;
    return std::to_string(Hour12) + ":" + ZeroPadded(P.Minute, 2) + (P.Hour < 12 ? "am" : "pm");
}

std::string ShortDateStr(TDateTime D) {
    const TDateTimeParts P = DecodeDateTime(D);
    return ZeroPadded(P.Year, 4) + "-" + ZeroPadded(P.Month, 2) + "-" + ZeroPadded(P.Day, 2);
}

std::string LongTimeStr(TDateTime D) {
    const TDateTimeParts P = DecodeDateTime(D);
    return ZeroPadded(P.Hour, 2) + ":" + ZeroPadded(P.Minute, 2) + ":" + ZeroPadded(P.Second, 2);
}

std::string LongDayNameStr(TDateTime D) {
    return std::string(NameAt(LongDayNames, DayOfWeek(D)));
}
