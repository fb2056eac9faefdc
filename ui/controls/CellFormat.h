#pragma once

#include "foundation/DateTime.h"

#include <string>
#include <string_view>

// The column formats of the list grids: a format string with one argument,
// in the syntax of the class library's Format ("%.2f", "%8s", "%-10.3e") and
// FormatDateTime ("ddddd", "yyyy-mm-dd hh:nn"). Texts are the same in every
// locale: "." as the decimal point, "," between thousands, English names,
// and the program's short date yyyy-mm-dd for "ddddd".
//
// A specifier is "%" [index ":"] ["-"] [width] ["." precision] type; "%%"
// gives "%". A format with a specifier the argument does not fit, or with
// more than one specifier, raises EConvertError.

// Types f (fixed, 2 decimals by default), n (fixed with thousands), e
// (scientific, 15 digits by default) and g (general, 15 digits).
std::string FormatFloatArgument(std::string_view Format, double Value);
// Type s; the precision is the most characters taken.
std::string FormatStringArgument(std::string_view Format, std::string_view Value);

// d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes right after an hour),
// yy yyyy, h hh, n nn, s ss, z zzz, t tt, c, am/pm a/p ampm (12-hour
// clock), "/" and ":" as the separators; text in single or double quotes is
// copied.
std::string FormatDateTime(std::string_view Format, TDateTime Value);
