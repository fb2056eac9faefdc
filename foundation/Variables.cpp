/*
 * Implements script variables that hold one value of a changing kind, convert it on request and
 * combine it with another variable. An operator first settles the kinds of both operands, reads
 * them through the virtual getters and stores the result in the left operand through a setter, so
 * the left value and often its kind are replaced. The setters change kind and value together and
 * then report through `Changed`. The text readers at the top serve the getters, which turn a
 * failed read into a conversion error naming the variable.
 */
#include "foundation/Variables.h"

#include "foundation/DateUtil.h"
#include "foundation/StringUtil.h"
#include "platform/ByteText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// On failure `value` is 0, which is also a valid result, so callers must go by the returned bool.
bool ReadInteger(std::string_view text, std::int32_t& value) {
    const std::optional<std::int32_t> number = TryStrToInt(text);
    value = number.value_or(0);
    return number.has_value();
}

// A decimal number with "." as the decimal separator, so that a value reads
// the same whatever the user's locale.
bool ReadFloat(std::string_view text, double& value) {
    // `std::from_chars` accepts no leading "+", so one is removed here. Without the inner test
    // "+-5" would then read as -5.
    text = platform::TrimBlankOrControl(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return false;
        }
    }
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value, std::chars_format::general);
    // The whole text must be used up, so "1.5x" fails. `from_chars` also reads "inf" and "nan",
    // which the last test refuses.
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

// Zeros go in front up to `width`, and longer numbers stay whole: 7 with width 2 gives "07", 123
// gives "123".
std::string Padded(int value, std::size_t width) {
    std::string digits = std::to_string(value);
    if (digits.size() < width) {
        digits.insert(0, width - digits.size(), '0');
    }
    return digits;
}

// The short date, a blank and the time of day as hh:nn:ss: the same text in
// every locale, and one that `ReadDateTime` reads back.
std::string DateTimeText(TDateTime value) {
    // Nothing finer than a second is written, so a fraction of a second is lost when a date goes
    // through text and back.
    const TDateTimeParts parts = DecodeDateTime(value);
    return ShortDateStr(value) + " " + Padded(parts.Hour, 2) + ":" + Padded(parts.Minute, 2) + ":" +
           Padded(parts.Second, 2);
}

// Reads the numbers of `text` separated by `separator` into `fields`;
// false unless there are between `least` and `fields.size()` of them.
template <std::size_t Size>
bool ReadFields(std::string_view text, char separator, std::size_t least,
                std::array<int, Size>& fields) {
    std::size_t count = 0;
    // Succeeds only at a field with no separator after it. With room for three, "12:30" ends at
    // count 2 and leaves the third field as the caller set it, while "1:2:3:4" uses up the array
    // with text left over and fails.
    while (count < Size) {
        const auto stop = text.find(separator);
        const std::string_view field = text.substr(0, stop);
        const char* end = field.data() + field.size();
        const auto result = std::from_chars(field.data(), end, fields[count]);
        if (field.empty() || result.ec != std::errc() || result.ptr != end) {
            return false;
        }
        ++count;
        if (stop == std::string_view::npos) {
            return count >= least;
        }
        text.remove_prefix(stop + 1);
    }
    return false;
}

// A date (yyyy-mm-dd), a blank and a time (hh:nn or hh:nn:ss).
bool ReadDateTime(std::string_view text, TDateTime& value) {
    // The first blank parts date from time, so a date alone is refused, and so is a text that
    // begins with a blank, whose date part is empty. More blanks before the time are trimmed.
    const auto blank = text.find(' ');
    if (blank == std::string_view::npos) {
        return false;
    }
    std::array<int, 3> date{};
    // Zeroed because `ReadFields` leaves the seconds untouched for a time given as hh:nn.
    std::array<int, 3> time{};
    if (!ReadFields(platform::TrimBlankOrControl(text.substr(0, blank)), '-', 3, date) ||
        !ReadFields(platform::TrimBlankOrControl(text.substr(blank + 1)), ':', 2, time)) {
        return false;
    }
    // The fields were only checked to be numbers. A date or time that `EncodeDateTime` rejects
    // becomes a plain false, so the caller can raise its own error with the variable's name.
    try {
        value = EncodeDateTime(date[0], date[1], date[2], time[0], time[1], time[2], 0);
    } catch (const EConvertError&) {
        return false;
    }
    return true;
}

// Takes the 64-bit result of integer arithmetic and keeps its low 32 bits: 2147483647 + 1 is
// 2147483648, which becomes -2147483648.
std::int32_t Wrapped(std::int64_t value) {
    // Two's-complement wrap-around, as the integer arithmetic of the
    // variables has always done.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

} // namespace

// ---------------------------------------------------------------- TCustomVariable

void TCustomVariable::Changed() {
    // The setters of `TVariable` call this last, so a handler sees the new kind and value. A
    // handler that sets the same variable is entered again from within.
    if (OnChange) {
        OnChange(this);
    }
}

void TCustomVariable::ConversionError() const {
    throw EScriptException("Illegal type conversion on " + FName,
                           std::make_shared<TVariableError>());
}

// A date counts as real because its value is a floating-point number. Strings do not count, so
// callers run `MakeNumeric` on both operands first.
bool TCustomVariable::EitherIsReal(const TCustomVariable& other) const {
    const auto real = [](TVarType kind) {
        return kind == TVarType::Float || kind == TVarType::DateTime;
    };
    return real(VarType()) || real(other.VarType());
}

// A string is not made numeric here, so an integer with a numeric text is combined logically. 6 or
// 3 gives the integer 7, but 6 or the text "3" gives the boolean true.
void TCustomVariable::Or(TCustomVariable& other) {
    if (VarType() == TVarType::Integer && other.VarType() == TVarType::Integer) {
        SetAsInteger(AsInteger() | other.AsInteger());
    } else {
        SetAsBoolean(AsBoolean() || other.AsBoolean());
    }
}

// The kinds matter to the outcome: the integers 1 and 2 share no bit and give 0, while the integer
// 1 and the text "2" are both true and give true.
void TCustomVariable::And(TCustomVariable& other) {
    if (VarType() == TVarType::Integer && other.VarType() == TVarType::Integer) {
        SetAsInteger(AsInteger() & other.AsInteger());
    } else {
        SetAsBoolean(AsBoolean() && other.AsBoolean());
    }
}

void TCustomVariable::Xor(TCustomVariable& other) {
    if (VarType() == TVarType::Integer && other.VarType() == TVarType::Integer) {
        SetAsInteger(AsInteger() ^ other.AsInteger());
    } else {
        SetAsBoolean(AsBoolean() != other.AsBoolean());
    }
}

// `compare` is a functor without a fixed type, so one serves both doubles and integers. The
// conversion also changes `other`: a string operand stays a number afterwards and its `OnChange`
// runs. The comparison is complete before the boolean overwrites this variable, so comparing a
// variable with itself works.
template <class Compare>
void TCustomVariable::CompareNumbers(TCustomVariable& other, Compare compare) {
    MakeNumeric();
    other.MakeNumeric();
    if (EitherIsReal(other)) {
        SetAsBoolean(compare(AsFloat(), other.AsFloat()));
    } else {
        SetAsBoolean(compare(AsInteger(), other.AsInteger()));
    }
}

void TCustomVariable::Equal(TCustomVariable& other) {
    CompareNumbers(other, std::equal_to<>());
}
void TCustomVariable::NotEqual(TCustomVariable& other) {
    CompareNumbers(other, std::not_equal_to<>());
}
void TCustomVariable::Less(TCustomVariable& other) {
    CompareNumbers(other, std::less<>());
}
void TCustomVariable::Greater(TCustomVariable& other) {
    CompareNumbers(other, std::greater<>());
}
void TCustomVariable::LessEqual(TCustomVariable& other) {
    CompareNumbers(other, std::less_equal<>());
}
void TCustomVariable::GreaterEqual(TCustomVariable& other) {
    CompareNumbers(other, std::greater_equal<>());
}

// With a date on either side the result is of kind Float, not DateTime. Integers are widened to 64
// bits, where no sum, difference or product of two 32-bit values overflows, and then wrapped:
// 2147483647 * 2 is 4294967294, stored as -2.
template <class Operation>
void TCustomVariable::Calculate(TCustomVariable& other, Operation operation) {
    MakeNumeric();
    other.MakeNumeric();
    if (EitherIsReal(other)) {
        SetAsFloat(operation(AsFloat(), other.AsFloat()));
    } else {
        SetAsInteger(
            Wrapped(operation(std::int64_t{AsInteger()}, std::int64_t{other.AsInteger()})));
    }
}

void TCustomVariable::Add(TCustomVariable& other) {
    Calculate(other, std::plus<>());
}
void TCustomVariable::Subtract(TCustomVariable& other) {
    Calculate(other, std::minus<>());
}
void TCustomVariable::Multiply(TCustomVariable& other) {
    Calculate(other, std::multiplies<>());
}

// Two integers give a truncated integer, so 7 / 2 is 3, but 7.0 / 2 is 3.5. The divisor is read
// and tested before anything is stored, so a zero divisor leaves the dividend's numeric value in
// place.
void TCustomVariable::Divide(TCustomVariable& other) {
    MakeNumeric();
    other.MakeNumeric();
    if (EitherIsReal(other)) {
        const double divisor = other.AsFloat();
        if (divisor == 0) {
            throw EDivByZero("Floating point division by zero");
        }
        SetAsFloat(AsFloat() / divisor);
    } else {
        IntDiv(other);
    }
}

// Reads both sides with `AsInteger` and leaves `other` unconverted. Reals are rounded before
// dividing: 7.6 by 2 is 8 / 2 = 4, and a divisor of 0.4 counts as zero. A string must read as an
// integer, even if `ReadFloat` would take it.
void TCustomVariable::IntDiv(TCustomVariable& other) {
    const std::int32_t divisor = other.AsInteger();
    if (divisor == 0) {
        throw EDivByZero("Division by zero");
    }
    // The 64-bit dividend matters for -2147483648 / -1: the quotient 2147483648 does not fit 32
    // bits, where the division would be undefined. Here it wraps to -2147483648.
    SetAsInteger(Wrapped(std::int64_t{AsInteger()} / divisor));
}

void TCustomVariable::Mod(TCustomVariable& other) {
    const std::int32_t divisor = other.AsInteger();
    if (divisor == 0) {
        throw EDivByZero("Division by zero");
    }
    // The remainder takes the sign of the dividend, so -7 mod 3 is -1. Widening keeps -2147483648
    // mod -1 defined, with result 0.
    SetAsInteger(Wrapped(std::int64_t{AsInteger()} % divisor));
}

// std::string compares its bytes as unsigned values.
template <class Compare>
void TCustomVariable::CompareTexts(const TCustomVariable& other, Compare compare) {
    // Numbers are compared by their text, so 10 is less than 9 here, unlike in `CompareNumbers`.
    // `other` keeps its kind.
    SetAsBoolean(compare(AsString(), other.AsString()));
}

void TCustomVariable::StrEqual(TCustomVariable& other) {
    CompareTexts(other, std::equal_to<>());
}
void TCustomVariable::StrNotEqual(TCustomVariable& other) {
    CompareTexts(other, std::not_equal_to<>());
}
void TCustomVariable::StrLess(TCustomVariable& other) {
    CompareTexts(other, std::less<>());
}
void TCustomVariable::StrGreater(TCustomVariable& other) {
    CompareTexts(other, std::greater<>());
}
void TCustomVariable::StrLessEqual(TCustomVariable& other) {
    CompareTexts(other, std::less_equal<>());
}
void TCustomVariable::StrGreaterEqual(TCustomVariable& other) {
    CompareTexts(other, std::greater_equal<>());
}

// The result is a String whatever the operands were; an Empty operand adds nothing.
void TCustomVariable::Concat(TCustomVariable& other) {
    SetAsString(AsString() + other.AsString());
}

// ---------------------------------------------------------------- TVariable

bool TVariable::AsBoolean() const {
    switch (VarType()) {
    case TVarType::Empty:
        return false;
    case TVarType::Boolean:
        return FBoolean;
    case TVarType::Integer:
        return FInteger != 0;
    case TVarType::Float:
        return FFloat != 0;
    case TVarType::DateTime:
        return FDateTime != 0;
    case TVarType::String: {
        std::int32_t number = 0;
        // A number decides first, then the first letter: "0" is false, "5" and "Yes" are true,
        // "no" is false. Unlike the other getters that parse a string, this one raises no
        // conversion error for unreadable text.
        if (ReadInteger(FString, number)) {
            return number != 0;
        }
        return !FString.empty() &&
               (FString[0] == 'T' || FString[0] == 'Y' || FString[0] == 't' || FString[0] == 'y');
    }
    }
    return false;
}

TDateTime TVariable::AsDateTime() const {
    switch (VarType()) {
    case TVarType::Empty:
    // A boolean has no date form and gives 0 even when true, whereas `AsFloat` gives 1 for it.
    case TVarType::Boolean:
        return 0.0;
    case TVarType::Integer:
        return FInteger;
    case TVarType::Float:
        return FFloat;
    case TVarType::DateTime:
        return FDateTime;
    case TVarType::String: {
        TDateTime value = 0.0;
        // A text holding just a number is refused, since `ReadDateTime` needs a blank between date
        // and time.
        if (!ReadDateTime(FString, value)) {
            ConversionError();
        }
        return value;
    }
    }
    return 0.0;
}

double TVariable::AsFloat() const {
    switch (VarType()) {
    case TVarType::Empty:
        return 0.0;
    case TVarType::Boolean:
        return FBoolean ? 1.0 : 0.0;
    case TVarType::Integer:
        return FInteger;
    case TVarType::Float:
        return FFloat;
    case TVarType::DateTime:
        return FDateTime;
    case TVarType::String: {
        double value = 0.0;
        // A date text fails here, as reading stops at its first "-" or ":". To calculate with one,
        // convert the variable to DateTime first.
        if (!ReadFloat(FString, value)) {
            ConversionError();
        }
        return value;
    }
    }
    return 0.0;
}

std::int32_t TVariable::AsInteger() const {
    const auto rounded = [this](double value) {
        // Halves go to the even neighbour; a value beyond the integer range
        // has no integer form.
        const double nearest = std::nearbyint(value);
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // refused too. The range applies after rounding: 2147483647.4 passes, 2147483647.5 does
        // not.
        if (!(nearest >= std::numeric_limits<std::int32_t>::min() &&
              nearest <= std::numeric_limits<std::int32_t>::max())) {
            ConversionError();
        }
        return static_cast<std::int32_t>(nearest);
    };
    switch (VarType()) {
    case TVarType::Empty:
        return 0;
    case TVarType::Boolean:
        return FBoolean ? 1 : 0;
    case TVarType::Integer:
        return FInteger;
    case TVarType::Float:
        return rounded(FFloat);
    case TVarType::DateTime:
        return rounded(FDateTime);
    case TVarType::String: {
        std::int32_t value = 0;
        if (!ReadInteger(FString, value)) {
            ConversionError();
        }
        return value;
    }
    }
    return 0;
}

std::string TVariable::AsString() const {
    switch (VarType()) {
    case TVarType::Empty:
        return {};
    case TVarType::Boolean:
        // Digits rather than words, so that `ReadInteger` can read the text back as a number.
        return FBoolean ? "1" : "0";
    case TVarType::Integer:
        return std::to_string(FInteger);
    case TVarType::Float:
        return FloatToStr(FFloat);
    case TVarType::DateTime:
        return DateTimeText(FDateTime);
    case TVarType::String:
        return FString;
    }
    return {};
}

// Each typed setter writes only the field of its kind and leaves old values in the others, so a
// field may be read only after `VarType` says it is the current one.
void TVariable::SetAsBoolean(bool value) {
    SetKind(TVarType::Boolean);
    FBoolean = value;
    Changed();
}

void TVariable::SetAsDateTime(TDateTime value) {
    SetKind(TVarType::DateTime);
    FDateTime = value;
    Changed();
}

void TVariable::SetAsFloat(double value) {
    SetKind(TVarType::Float);
    FFloat = value;
    Changed();
}

void TVariable::SetAsInteger(std::int32_t value) {
    SetKind(TVarType::Integer);
    FInteger = value;
    Changed();
}

void TVariable::SetAsString(std::string value) {
    SetKind(TVarType::String);
    FString = std::move(value);
    Changed();
}

void TVariable::Clear() {
    SetKind(TVarType::Empty);
    FString.clear();
    Changed();
}

// The getter runs before the setter changes the kind, so a conversion that fails leaves kind and
// value as they were. `OnChange` is called even when the kind stays the same.
void TVariable::SetVarType(TVarType kind) {
    switch (kind) {
    case TVarType::Empty:
        Clear();
        break;
    case TVarType::Boolean:
        SetAsBoolean(AsBoolean());
        break;
    case TVarType::Integer:
        SetAsInteger(AsInteger());
        break;
    case TVarType::Float:
        SetAsFloat(AsFloat());
        break;
    case TVarType::DateTime:
        SetAsDateTime(AsDateTime());
        break;
    case TVarType::String:
        SetAsString(AsString());
        break;
    }
}

// Reads through the getters because `source` may be any subclass. The name and the `OnChange`
// handler of this variable stay.
void TVariable::Assign(const TCustomVariable& source) {
    switch (source.VarType()) {
    case TVarType::Empty:
        Clear();
        break;
    case TVarType::Boolean:
        SetAsBoolean(source.AsBoolean());
        break;
    case TVarType::Integer:
        SetAsInteger(source.AsInteger());
        break;
    case TVarType::Float:
        SetAsFloat(source.AsFloat());
        break;
    case TVarType::DateTime:
        SetAsDateTime(source.AsDateTime());
        break;
    case TVarType::String:
        SetAsString(source.AsString());
        break;
    }
}

void TVariable::MakeNumeric() {
    if (VarType() != TVarType::String) {
        return;
    }
    std::int32_t number = 0;
    // Integer is tried first so that whole numbers keep integer arithmetic with its wrap-around.
    // Otherwise `AsFloat` parses the text while the kind is still String, and raises the
    // conversion error if it is no number either.
    if (ReadInteger(FString, number)) {
        SetAsInteger(number);
    } else {
        SetAsFloat(AsFloat());
    }
}

// ---------------------------------------------------------------- TVarList

TVariable* TVarList::Add(std::string name) {
    auto variable = std::make_unique<TVariable>(std::move(name));
    // The pointer must be taken before the move, which leaves `variable` null. The list owns the
    // object; the caller must not delete it. The name is not looked up first, so adding a name
    // twice makes a second variable.
    TVariable* added = variable.get();
    TObjectList<TVariable>::Add(std::move(variable));
    return added;
}
