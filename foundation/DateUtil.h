#pragma once

#include "foundation/DateTime.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

// Dates of the Internet protocols (HTTP headers, cookies, feeds), the compact
// yyyymmddhhnnss form of older data files, and the short texts the program's
// pages show. Names are English whatever the locale; no function converts
// between time zones.

extern const std::array<std::string_view, 12> LowerMonthNames;    // "jan" .. "dec"
extern const std::array<std::string_view, 12> InternetMonthNames; // "Jan" .. "Dec"
extern const std::array<std::string_view, 7> InternetDayNames;    // "Sun" .. "Sat"
extern const std::array<std::string_view, 7> LongDayNames;        // "Sunday" .. "Saturday"

// Reads "Sun, 06 Nov 1994 08:49:37 GMT" (RFC 1123, also with a one-digit
// day), "Sunday, 06-Nov-94 08:49:37 GMT" (RFC 850) and "Sun Nov  6 08:49:37
// 1994" (asctime) as written, ignoring the zone. 0 for a text shorter than 24
// characters. Raises EConvertError for a field that is no number, an unknown
// month or a field outside the text ("Error in date format"), or an
// impossible date or time.
TDateTime InternetStrToDateTime(std::string_view S);

// D as "Sun, 06 Nov 1994 08:49:37 GMT", unconverted, followed by Zone; an
// empty Zone becomes the first three characters of the system's standard-time
// zone abbreviation.
std::string DateTimeToInternetStr(std::string_view Zone, TDateTime D);

// 1 to 12 for a three-letter English month name in any case; raises
// EConvertError "Error in date format" for any other text.
int MonthFromName(std::string_view S);

// The year ending in the two digits Year that lies after BaseYear + Window -
// 100 and not after BaseYear + Window; BaseYear 0 means the current year.
int MakeFourDigitYear(int Year, int Window, int BaseYear);

// The date-time written as fourteen digits yyyymmddhhnnss; a missing or
// non-numeric field counts as 0. Raises EConvertError for an impossible date
// or time (a month 0, for instance).
TDateTime CompactStrToDateTime(std::string_view S);

// The stored form of a date-time in the program's settings files,
// "yyyy-mm-dd hh:nn:ss.zzz": the same text in every locale, and exact to the
// millisecond.
std::string DateTimeToStoredStr(TDateTime D);
// Reads the stored form; the milliseconds, or the seconds and milliseconds,
// may be left out. Nothing for any other text and for an impossible date or
// time.
std::optional<TDateTime> StoredStrToDateTime(std::string_view S);

// True when A and B agree to the millisecond.
bool SameDateTime(TDateTime A, TDateTime B);

// "Today", "Yesterday", "Tomorrow", the weekday name within six days of R, or
// the short date; R 0 means now.
std::string FriendlyDateStr(TDateTime D, TDateTime R = 0);

// The time of day as "h:mmam" / "h:mmpm" (9:05am, 12:30am, 1:05pm).
std::string TimeToAmPmStr(TDateTime T);

// The short date text of the program's pages, the same in every locale:
// yyyy-mm-dd.
std::string ShortDateStr(TDateTime D);
// The time of day as hh:mm:ss, the same in every locale.
std::string LongTimeStr(TDateTime D);
// The English name of D's weekday ("Sunday").
std::string LongDayNameStr(TDateTime D);
