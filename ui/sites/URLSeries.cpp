/*
 * Expands the text fields of an arithmetic series into addresses. The numbers are read and the
 * limits checked first, so an oversized request is refused before a line is built. The template is
 * then split at its insertion point, and a loop joins both parts around each padded number.
 */
#include "ui/sites/URLSeries.h"

#include "foundation/StringUtil.h"
#include "foundation/Windows1252.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// Copies of Pad, the last one cut, making up Count characters.
std::string Padding(const std::string& Pad, std::size_t Count) {
    // Pad must not be empty; the caller puts "0" in its place. Count is in characters as NextUTF8
    // steps over them, not bytes: "ab" with Count 3 gives "aba".
    std::string Out;
    std::size_t Pos = 0;
    for (std::size_t Made = 0; Made < Count; ++Made) {
        if (Pos >= Pad.size()) {
            Pos = 0;
        }
        const std::size_t At = Pos;
        NextUTF8(Pad, Pos);
        Out.append(Pad, At, Pos - At);
    }
    return Out;
}

std::string Error(const std::string& Text) {
    return "ERROR: " + Text;
}

} // namespace

std::vector<std::string> GenerateURLList(const TURLSeriesFields& Fields) {
    // Held in 64 bits because the distance between two 32-bit numbers, and the last step past the
    // end, may not fit in 32.
    std::int64_t Start = SafeStrToInt(Fields.Start);
    std::int64_t Finish = SafeStrToInt(Fields.Finish);
    const std::int64_t Step = SafeStrToInt(Fields.Step);
    if (Step == 0) {
        return {"ERROR: Step must be specified."};
    }
    const std::string Pad = Fields.Padding.empty() ? std::string("0") : Fields.Padding;
    const std::int32_t Length = SafeStrToInt(Fields.Length);
    // Afterwards the difference is never negative, so Count is at least 1, and the sign of Step
    // alone sets the direction.
    if (Start > Finish) {
        std::swap(Start, Finish);
    }
    if (Length > MaxURLNumberLength) {
        return {Error("Length must not be more than " + std::to_string(MaxURLNumberLength) + ".")};
    }
    const std::int64_t Count = (Finish - Start) / (Step < 0 ? -Step : Step) + 1;
    if (Count > MaxURLLines) {
        return {Error("The series has " + std::to_string(Count) + " numbers; at most " +
                      std::to_string(MaxURLLines) + " can be generated.")};
    }
    // The longest line: the template, the padding or the longest number
    // ("-2147483648"), and its line break.
    const std::int64_t Longest = static_cast<std::int64_t>(Fields.Template.size()) +
                                 std::max<std::int64_t>(Length, 11) * 4 + 1;
    // A character takes up to 4 bytes in UTF-8. A template of 33 bytes at length 3 counts as 33 +
    // 11 * 4 + 1 = 78 per line.
    if (Count * Longest > MaxURLListSize) {
        return {Error("The list would be too long; generate fewer or shorter addresses.")};
    }

    std::vector<std::string> List;
    std::string Template;
    std::optional<std::size_t> Insert;
    const std::string& Source = Fields.Template;
    for (std::size_t I = 0; I < Source.size(); ++I) {
        if (Source[I] != '$') {
            Template += Source[I];
        } else if (I + 1 < Source.size() && Source[I + 1] == '$') {
            Template += '$';
            ++I;
        } else if (!Insert) {
            // The position is in Template, where $$ is already one character: "a$$b$c" becomes
            // "a$bc" with Insert 3.
            Insert = Template.size();
        } else {
            List.push_back("WARNING: Only one $ can be replaced with numbers.\n"
                           "If you want a $ in the results, use $$ instead.");
            Template += '$';
        }
    }
    if (!Insert) {
        List.push_back("WARNING: You need to put a $ symbol in the URL template \n"
                       "where you want the generated numbers to be inserted.");
        // The number then goes in front of the whole template.
        Insert = 0;
    }
    const std::string Before = Template.substr(0, *Insert);
    const std::string After = Template.substr(*Insert);
    const auto Line = [&](std::int64_t N) {
        const std::string Digits = std::to_string(N);
        const std::size_t Have = Digits.size();
        // A length of 0 or less means no padding, and longer numbers are not cut.
        const std::size_t Want = Length > 0 ? static_cast<std::size_t>(Length) : 0;
        List.push_back(Before + (Want > Have ? Padding(Pad, Want - Have) : std::string()) + Digits +
                       After);
    };
    if (Step > 0) {
        for (std::int64_t N = Start; N <= Finish; N += Step) {
            Line(N);
        }
    } else {
        // Starts from the greater end, so 1 to 101 by -30 gives 101, 71, 41, 11.
        for (std::int64_t N = Finish; N >= Start; N += Step) {
            Line(N);
        }
    }
    return List;
}
