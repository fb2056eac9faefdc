#pragma once

#include "foundation/DateTime.h"

#include <optional>
#include <string>
#include <string_view>

// How the site tag writes and reads its date-times and booleans.

// Days since 30 December 1899 as the general float text (at most 15
// significant digits, "." whatever the locale) when that reads back as the
// same value, else in the fewest digits that do.
std::string DateTimeToTagStr(TDateTime Value);
// A date-time written by DateTimeToTagStr, or with "," as the decimal
// separator (written in a locale that has it); nothing for any other text.
std::optional<TDateTime> TagStrToDateTime(std::string_view Text);

// "yes" or "no".
std::string_view TagBooleanStr(bool Value);
// True when the text begins with T, Y, t or y.
bool TagStrToBoolean(std::string_view Text);
