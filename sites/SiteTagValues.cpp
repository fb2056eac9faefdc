/*
 * Turns date-times and booleans into the text of a site tag and back. Date-times are read by one
 * strict number reader, which the writing side also uses to check that its text gives the same
 * value back.
 */
#include "sites/SiteTagValues.h"

#include "foundation/StringUtil.h"

#include <array>
#include <charconv>
#include <cmath>

namespace {

std::optional<double> ReadFloat(std::string_view Text) {
    // std::from_chars refuses a leading "+", so it is removed here; "+-1" must still fail, hence
    // the second test.
    if (!Text.empty() && Text.front() == '+') {
        Text.remove_prefix(1);
        if (!Text.empty() && Text.front() == '-')
            return std::nullopt;
    }
    double Value = 0;
    const char* End = Text.data() + Text.size();
    const auto Result = std::from_chars(Text.data(), End, Value, std::chars_format::general);
    if (Text.empty() || Result.ec != std::errc() || Result.ptr != End || !std::isfinite(Value))
        return std::nullopt;
    return Value;
}

} // namespace

std::string DateTimeToTagStr(TDateTime Value) {
    std::string Text = FloatToStr(Value);
    if (ReadFloat(Text) == Value)
        return Text;
    std::array<char, 32> Shortest{};
    const auto Result = std::to_chars(Shortest.data(), Shortest.data() + Shortest.size(), Value);
    return std::string(Shortest.data(), Result.ptr);
}

std::optional<TDateTime> TagStrToDateTime(std::string_view Text) {
    const std::size_t Comma = Text.find(',');
    // "45000,5" is read as 45000.5. A text with both signs stays as it is and fails at the comma.
    if (Comma == std::string_view::npos || Text.find('.') != std::string_view::npos)
        return ReadFloat(Text);
    std::string Pointed(Text);
    Pointed[Comma] = '.';
    return ReadFloat(Pointed);
}

std::string_view TagBooleanStr(bool Value) {
    return Value ? "yes" : "no";
}

bool TagStrToBoolean(std::string_view Text) {
    return !Text.empty() && (Text[0] == 'T' || Text[0] == 'Y' || Text[0] == 't' || Text[0] == 'y');
}
