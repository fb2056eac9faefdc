/*
 * Turns a filter rule into a readable line and keeps the rule numbers in an advanced expression in
 * step with the list. The line is put together from fixed phrases picked by kind, field and match.
 * Both renumbering functions hand RewriteDigitRuns a rule for a single number, so the text between
 * the numbers passes through untouched.
 */
#include "ui/sites/FilterRuleText.h"

#include "foundation/StringUtil.h"

#include <array>
#include <cctype>
#include <functional>

namespace {

// Indexed by the numeric value of TFilterField, so the order must follow that enum; MatchTexts
// depends on TFilterMatch in the same way. The trailing blanks separate the parts of the line.
constexpr std::array<const char*, 10> FieldTexts{
    "file name ",    "extension ", "path ", "folder item ", "server ",
    "query string ", "mime-type ", "size ", "entire path ", "entire filename "};
constexpr std::array<const char*, 6> MatchTexts{"equals ",         "doesn't equal ",
                                                "contains ",       "doesn't contain ",
                                                "is larger than ", "is smaller then "};

bool IsDigit(char C) {
    return C >= '0' && C <= '9';
}

// Expression with every run of the digits 0 to 9 replaced by what Replace
// gives for it; the text between the runs is kept as it is.
std::string RewriteDigitRuns(std::string_view Expression,
                             const std::function<std::string(std::string_view)>& Replace) {
    std::string Result;
    std::size_t Pos = 0;
    while (Pos < Expression.size()) {
        std::size_t End = Pos;
        const bool Digits = IsDigit(Expression[Pos]);
        // The first character always belongs to its own run, so End moves at least one place and
        // the outer loop ends. "12 or 3" splits into "12", " or " and "3".
        while (End < Expression.size() && IsDigit(Expression[End]) == Digits)
            ++End;
        const std::string_view Run = Expression.substr(Pos, End - Pos);
        if (Digits)
            Result += Replace(Run);
        else
            Result += Run;
        Pos = End;
    }
    return Result;
}

} // namespace

std::string FilterRuleLine(const TFilterItem& Item, int Index, bool Advanced) {
    std::string Line;
    if (Advanced)
        Line = std::to_string(Index + 1) + ") ";
    switch (Item.Kind) {
    case TFilterKind::Include:
        Line += Advanced ? "When " : "Include when ";
        break;
    case TFilterKind::Exclude:
        Line += "Exclude when ";
        break;
    case TFilterKind::Required:
        Line += Advanced ? "When " : "Require that ";
        break;
    }
    Line += FieldTexts[static_cast<std::size_t>(Item.Field)];
    Line += MatchTexts[static_cast<std::size_t>(Item.Match)];
    // A size of 100 reads 100Kb without quotes; the values of other fields are quoted.
    if (Item.Field == TFilterField::Size)
        Line += Item.Value + "Kb";
    else
        Line += "\"" + Item.Value + "\"";
    Line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(Line[0])));
    return Line;
}

std::string SwapRuleNumbers(std::string_view Expression, int A, int B) {
    const std::string TextA = std::to_string(A);
    const std::string TextB = std::to_string(B);
    // Each run is replaced once in a single pass, so an exchanged number isn't changed back: with
    // 1 and 2, "1 or 2 and 12" becomes "2 or 1 and 12".
    return RewriteDigitRuns(Expression, [&](std::string_view Run) {
        if (Run == TextA)
            return TextB;
        if (Run == TextB)
            return TextA;
        return std::string(Run);
    });
}

std::string RenumberAfterDelete(std::string_view Expression, int Deleted) {
    return RewriteDigitRuns(Expression, [&](std::string_view Run) {
        const auto Number = TryStrToInt(Run);
        if (!Number)
            return std::string(Run);
        // With rule 2 deleted, "1 and 2 or 3" becomes "1 and [deleted] or 2".
        if (*Number == Deleted)
            return std::string("[deleted]");
        if (*Number > Deleted)
            return std::to_string(*Number - 1);
        return std::string(Run);
    });
}
