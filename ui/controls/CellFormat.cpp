/*
 * Turns numbers, strings and dates into cell text by Delphi-style format strings. Numbers and
 * strings go through ApplyFormat, which copies the plain text, parses the one allowed specifier
 * and lets a callback convert the argument; padding is added afterwards, the same way for both. A
 * specifier that is malformed or does not suit the argument throws EConvertError. Dates have a
 * separate path: AppendDateTime reads the format letter by letter and calls itself once for named
 * formats such as "ddddd".
 */
#include "ui/controls/CellFormat.h"

#include "foundation/DateUtil.h"
#include "foundation/Exception.h"
#include "foundation/StringUtil.h"
#include "platform/ByteText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace {

// One parsed specifier. An unset Width or Precision differs from zero: the converter then uses its
// own default.
struct TSpecifier {
    bool LeftJustify = false;
    std::optional<int> Width;
    std::optional<int> Precision;
    char Type = 0;
};

// Formatting stays well inside these; larger ones are no sensible format.
constexpr int MaxWidth = 1024;
// Also keeps the text of a number within the buffer in Chars.
constexpr int MaxPrecision = 64;

// Marked as not returning, so a branch that ends in this call needs no return value.
[[noreturn]] void FormatError(std::string_view Format) {
    throw EConvertError("Format '" + std::string(Format) +
                        "' invalid or incompatible with argument");
}

std::optional<int> ReadNumber(std::string_view Format, std::size_t& I, int Limit) {
    if (I >= Format.size() || Format[I] < '0' || Format[I] > '9') {
        return std::nullopt;
    }
    int Value = 0;
    while (I < Format.size() && Format[I] >= '0' && Format[I] <= '9') {
        Value = Value * 10 + (Format[I] - '0');
        // Tested after every digit, so a long row of digits throws long before Value could
        // overflow.
        if (Value > Limit) {
            FormatError(Format);
        }
        ++I;
    }
    return Value;
}

// Copies the text of Format around its one specifier, handing that to
// Convert; "%%" is a percent sign.
template <class TConvert> std::string ApplyFormat(std::string_view Format, TConvert Convert) {
    std::string Result;
    // A second specifier throws, as there is one argument. A format without any is copied as it
    // stands and Convert is not called.
    bool Used = false;
    for (std::size_t I = 0; I < Format.size(); ++I) {
        if (Format[I] != '%') {
            Result += Format[I];
            continue;
        }
        // A lone percent sign at the end of the format is an error.
        if (++I >= Format.size()) {
            FormatError(Format);
        }
        if (Format[I] == '%') {
            Result += '%';
            continue;
        }
        TSpecifier Conversion;
        std::size_t Start = I;
        if (const std::optional<int> Index = ReadNumber(Format, I, MaxWidth);
            Index && I < Format.size() && Format[I] == ':') {
            if (*Index != 0) {
                FormatError(Format);
            }
            ++I;
        } else {
            I = Start;
        }
        if (I < Format.size() && Format[I] == '-') {
            Conversion.LeftJustify = true;
            ++I;
        }
        Conversion.Width = ReadNumber(Format, I, MaxWidth);
        if (I < Format.size() && Format[I] == '.') {
            ++I;
            // A point without digits means precision 0, not the default: "%.f" shows no decimals,
            // "%f" shows two.
            Conversion.Precision = ReadNumber(Format, I, MaxPrecision).value_or(0);
        }
        if (I >= Format.size() || Used) {
            FormatError(Format);
        }
        Conversion.Type = platform::AsciiLower(Format[I]);
        Used = true;
        std::string Text = Convert(Conversion);
        // Width only pads and never cuts: "%8.2f" gives "    3.14" for 3.14159, and "%-4s" gives
        // "ab  " for "ab". The length is counted in bytes.
        if (Conversion.Width && static_cast<int>(Text.size()) < *Conversion.Width) {
            const std::string Padding(static_cast<std::size_t>(*Conversion.Width) - Text.size(),
                                      ' ');
            Text = Conversion.LeftJustify ? Text + Padding : Padding + Text;
        }
        Result += Text;
    }
    return Result;
}

std::string Chars(double Value, std::chars_format Kind, int Precision) {
    // The longest text is a fixed one: a sign, 309 digits before the point, the point and 64
    // decimals make 375 characters, so the conversion cannot run out of room.
    std::array<char, 512> Buffer{};
    const auto Written =
        std::to_chars(Buffer.data(), Buffer.data() + Buffer.size(), Value, Kind, Precision);
    return std::string(Buffer.data(), Written.ptr);
}

// "1.5E+003" with Digits significant digits and at least three exponent
// digits.
std::string Scientific(double Value, int Digits) {
    // The precision of to_chars counts digits after the point, one fewer than the significant
    // digits. With Digits 2, 1500 gives "1.5e+03", whose exponent is then padded to "003".
    const std::string Text = Chars(Value, std::chars_format::scientific, std::max(Digits, 1) - 1);
    const std::size_t E = Text.find('e');
    const char Sign = Text[E + 1];
    std::string Exponent = Text.substr(E + 2);
    while (Exponent.size() < 3) {
        Exponent.insert(0, "0");
    }
    return platform::AsciiUpperCase(Text.substr(0, E)) + "E" + Sign + Exponent;
}

// The shortest form with at most Digits significant digits: fixed unless
// the exponent reaches Digits or lies below -5.
std::string General(double Value, int Digits) {
    // A digit count outside 1 to 18 falls back to 15, the default.
    if (Digits <= 0 || Digits > 18) {
        Digits = 15;
    }
    if (Digits == 15) {
        return FloatToStr(Value);
    }
    // Rounds before choosing the form, since rounding can raise the exponent. With 4 digits 9999.6
    // becomes 10000, whose exponent 4 reaches Digits, so the result is "1E4"; the unrounded value
    // has exponent 3 and would stay fixed.
    const double Rounded = std::stod(Chars(Value, std::chars_format::scientific, Digits - 1));
    const int Exponent =
        Rounded == 0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(Rounded))));
    if (Exponent >= Digits || Exponent < -5) {
        std::string Text = Chars(Rounded, std::chars_format::scientific, Digits - 1);
        const std::size_t E = Text.find('e');
        std::string Mantissa = Text.substr(0, E);
        // Drops zeros that carry no information, and the point when nothing is left after it:
        // "1.000" becomes "1".
        if (Mantissa.find('.') != std::string::npos) {
            while (Mantissa.back() == '0') {
                Mantissa.pop_back();
            }
            if (Mantissa.back() == '.') {
                Mantissa.pop_back();
            }
        }
        // Going through an integer removes the plus sign and leading zeros of the exponent: "+04"
        // becomes "4".
        return Mantissa + "E" + std::to_string(std::stoi(Text.substr(E + 1)));
    }
    return FloatToStr(Rounded);
}

std::string Fixed(double Value, int Decimals, bool Thousands) {
    std::string Text = Chars(Value, std::chars_format::fixed, Decimals);
    // Removes the sign of a value that rounds to zero: -0.001 with two decimals comes out as
    // "-0.00" and is shown as "0.00". A text with any other digit keeps its sign.
    if (Text == "-0" ||
        (Text.starts_with("-0.") && Text.find_first_not_of("-0.") == std::string::npos)) {
        Text.erase(0, 1);
    }
    if (!Thousands) {
        return Text;
    }
    const std::size_t Point = Text.find('.');
    // Only the digits before the point are grouped; the decimals are put back unchanged.
    return AddThousandSeparators(Text.substr(0, Point)) +
           (Point == std::string::npos ? "" : Text.substr(Point));
}

constexpr std::array<std::string_view, 12> LongMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// These named formats are expanded at depth 1, where a further named format adds nothing. They
// must therefore not use "c", "t" or a run of five or more "d".
const std::string ShortDateFormat = "yyyy-mm-dd";
const std::string LongDateFormat = "dddd, d mmmm yyyy";
const std::string ShortTimeFormat = "hh:nn";
const std::string LongTimeFormat = "hh:nn:ss";

// Fills up with zeros but never cuts: 5 with two digits gives "05", 123 stays "123".
std::string Padded(int Value, std::size_t Digits) {
    std::string Text = std::to_string(Value);
    while (Text.size() < Digits) {
        Text.insert(0, "0");
    }
    return Text;
}

bool StartsWithText(std::string_view Text, std::size_t At, std::string_view Prefix) {
    // At must not lie beyond the end of Text, or the unsigned subtraction would wrap round.
    return Text.size() - At >= Prefix.size() &&
           platform::AsciiSameText(Text.substr(At, Prefix.size()), Prefix);
}

// Whether the format shows a 12-hour clock.
bool HasAmPm(std::string_view Format) {
    for (std::size_t I = 0; I < Format.size(); ++I) {
        // Quoted text is skipped, so letters inside it do not switch the clock. An unclosed quote
        // makes the rest of the format plain text, as in AppendDateTime.
        if (Format[I] == '"' || Format[I] == '\'') {
            const std::size_t Close = Format.find(Format[I], I + 1);
            if (Close == std::string_view::npos) {
                return false;
            }
            I = Close;
        } else if (StartsWithText(Format, I, "am/pm") || StartsWithText(Format, I, "a/p") ||
                   StartsWithText(Format, I, "ampm")) {
            return true;
        }
    }
    return false;
}

// Appends Value to Result by walking the format in runs of one letter, whose length chooses the
// form. Depth is 0 for the caller's format and 1 inside a named one.
void AppendDateTime(std::string& Result, std::string_view Format, TDateTime Value, int Depth) {
    const TDateTimeParts Parts = DecodeDateTime(Value);
    // Looked up for the whole format in advance, because the mark usually stands after the hour it
    // affects.
    const bool TwelveHours = HasAmPm(Format);
    // Midnight and noon both show as 12: hour 0 gives 12, 12 gives 12 and 13 gives 1.
    const int Hour12 = Parts.Hour % 12 == 0 ? 12 : Parts.Hour % 12;
    const int ClockHour = TwelveHours ? Hour12 : Parts.Hour;
    const auto Nested = [&](const std::string& Inner) {
        // The named formats hold no named format, so one level is enough.
        if (Depth == 0) {
            AppendDateTime(Result, Inner, Value, 1);
        }
    };
    // An "m" right after an hour means minutes.
    bool AfterHour = false;
    std::size_t I = 0;
    while (I < Format.size()) {
        const char C = Format[I];
        const char Lower = platform::AsciiLower(C);
        // Runs ignore case, so "Mm" counts as two. A case below may shorten Run, and the letters
        // left over then start a new run.
        std::size_t Run = 1;
        while (I + Run < Format.size() && platform::AsciiLower(Format[I + Run]) == Lower) {
            ++Run;
        }
        bool Hour = false;
        if (C == '"' || C == '\'') {
            const std::size_t Close = Format.find(C, I + 1);
            const std::size_t End = Close == std::string_view::npos ? Format.size() : Close;
            Result.append(Format.substr(I + 1, End - I - 1));
            I = End == Format.size() ? End : End + 1;
            // Skips the update of AfterHour at the end of the loop, so in hh"h"mm the "mm" still
            // means minutes.
            continue;
        }
        if (Lower == 'a' && StartsWithText(Format, I, "am/pm")) {
            const std::string_view Mark = Parts.Hour < 12 ? "am" : "pm";
            // The first letter of the mark in the format sets the case: at 15 o'clock "AM/PM"
            // gives "PM" and "am/pm" gives "pm".
            Result += Format[I] == 'A' ? platform::AsciiUpperCase(Mark) : std::string(Mark);
            I += 5;
            continue;
        }
        if (Lower == 'a' && StartsWithText(Format, I, "a/p")) {
            const char Mark = Parts.Hour < 12 ? 'a' : 'p';
            Result += Format[I] == 'A' ? platform::AsciiUpper(Mark) : Mark;
            I += 3;
            continue;
        }
        if (Lower == 'a' && StartsWithText(Format, I, "ampm")) {
            Result += Parts.Hour < 12 ? "AM" : "PM";
            I += 4;
            continue;
        }
        switch (Lower) {
        case 'c':
            Nested(ShortDateFormat);
            // A value without a fraction is midnight and shows the date alone.
            if (Value != std::floor(Value)) {
                Result += ' ';
                Nested(LongTimeFormat);
            }
            Run = 1;
            break;
        case 'd':
            // For day 5, "d" gives "5" and "dd" gives "05"; three and four letters give the
            // weekday's name, five and six the named date formats.
            if (Run == 1 || Run == 2) {
                Result += Padded(Parts.Day, Run);
            } else if (Run == 3) {
                Result += InternetDayNames[static_cast<std::size_t>(DayOfWeek(Value))];
            } else if (Run == 4) {
                Result += LongDayNames[static_cast<std::size_t>(DayOfWeek(Value))];
            } else if (Run == 5) {
                Nested(ShortDateFormat);
            } else {
                Run = 6;
                Nested(LongDateFormat);
            }
            break;
        case 'm':
            // The same letters mean minutes in "hh:mm" and the month in "yyyy-mm". Three or more
            // give a month name even after an hour.
            if (AfterHour && Run <= 2) {
                Result += Padded(Parts.Minute, Run);
            } else if (Run <= 2) {
                Result += Padded(Parts.Month, Run);
            } else if (Run == 3) {
                Result += InternetMonthNames[static_cast<std::size_t>(Parts.Month - 1)];
            } else {
                Run = 4;
                Result += LongMonthNames[static_cast<std::size_t>(Parts.Month - 1)];
            }
            break;
        case 'y':
            if (Run <= 2) {
                // One or two letters both give two digits: the year 2007 shows as "07".
                Result += Padded(Parts.Year % 100, 2);
            } else {
                Run = 4;
                Result += Padded(Parts.Year, 4);
            }
            break;
        case 'h':
            Run = std::min<std::size_t>(Run, 2);
            Result += Padded(ClockHour, Run);
            Hour = true;
            break;
        case 'n':
            Run = std::min<std::size_t>(Run, 2);
            Result += Padded(Parts.Minute, Run);
            break;
        case 's':
            Run = std::min<std::size_t>(Run, 2);
            Result += Padded(Parts.Second, Run);
            break;
        case 'z':
            // For 7 milliseconds "z" gives "7" and "zzz" gives "007". Two letters count as two
            // single ones.
            Run = Run >= 3 ? 3 : 1;
            Result += Padded(Parts.MilliSecond, Run);
            break;
        case 't':
            Run = std::min<std::size_t>(Run, 2);
            Nested(Run == 1 ? ShortTimeFormat : LongTimeFormat);
            break;
        case '/':
            Run = 1;
            // The slash stands for the date separator, which is a hyphen here; a slash itself has
            // to be quoted.
            Result += '-';
            break;
        case ':':
            Run = 1;
            Result += ':';
            break;
        default:
            Run = 1;
            Result += C;
            break;
        }
        // Only letters count: "hh:mm" shows minutes after the hours.
        if (Lower >= 'a' && Lower <= 'z') {
            // Any letter other than "h" ends the effect of the hour: in "hh:nn mm" the last part
            // is the month.
            AfterHour = Hour;
        }
        I += Run;
    }
}

} // namespace

std::string FormatFloatArgument(std::string_view Format, double Value) {
    return ApplyFormat(Format, [&](const TSpecifier& Conversion) -> std::string {
        // Infinity and NaN have no digits or exponent to format, and Scientific relies on finding
        // an "e" in the text. Types "s" and "d" go on to the error below.
        if (!std::isfinite(Value) && Conversion.Type != 's' && Conversion.Type != 'd') {
            return FloatToStr(Value);
        }
        switch (Conversion.Type) {
        case 'f':
            return Fixed(Value, Conversion.Precision.value_or(2), false);
        case 'n':
            return Fixed(Value, Conversion.Precision.value_or(2), true);
        case 'e':
            return Scientific(Value, Conversion.Precision.value_or(15));
        case 'g':
            return General(Value, Conversion.Precision.value_or(15));
        // This includes "d", as the argument is a floating-point number.
        default:
            FormatError(Format);
        }
    });
}

std::string FormatStringArgument(std::string_view Format, std::string_view Value) {
    return ApplyFormat(Format, [&](const TSpecifier& Conversion) -> std::string {
        if (Conversion.Type != 's') {
            FormatError(Format);
        }
        // Precision is the largest number of bytes taken: "%.3s" turns "abcdef" into "abc", and
        // "%5.3s" then pads that to "  abc".
        const std::size_t Length =
            Conversion.Precision
                ? std::min(Value.size(), static_cast<std::size_t>(*Conversion.Precision))
                : Value.size();
        return std::string(Value.substr(0, Length));
    });
}

std::string FormatDateTime(std::string_view Format, TDateTime Value) {
    std::string Result;
    // Starts at depth 0, the level at which named formats are expanded. An empty format gives an
    // empty text.
    AppendDateTime(Result, Format, Value, 0);
    return Result;
}
