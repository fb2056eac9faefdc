#include "foundation/ScriptLexer.h"

#include <array>

namespace {

bool IsLineBreak(char C) {
    return C == '\n' || C == '\r';
}

bool IsNameChar(char C) {
    const auto U = static_cast<unsigned char>(C);
    return (U >= 'a' && U <= 'z') || (U >= 'A' && U <= 'Z') || (U >= '0' && U <= '9') || U == '_' ||
           U == '$' || U == '\\' || U == '#' || U >= 0x80;
}

bool IsDigit(char C) {
    return C >= '0' && C <= '9';
}

// The words after which an expression starts, so that a "/" begins a
// regular expression; after any other name it divides.
bool IsExpressionKeyword(std::string_view Word) {
    static constexpr std::array<std::string_view, 14> Keywords = {
        "return", "typeof", "instanceof", "in", "of",   "new",   "delete",
        "void",   "throw",  "case",       "do", "else", "yield", "await"};
    for (std::string_view K : Keywords)
        if (Word == K)
            return true;
    return false;
}

class TLexer {
public:
    TLexer(std::string_view Text, int64_t Start, int64_t End, std::vector<TScriptString>& Strings,
           size_t MaxStrings)
        : FText(Text), FP(Start), FEnd(End), FStrings(Strings), FMaxStrings(MaxStrings) {}

    void Run() {
        while (FP < FEnd && FStrings.size() < FMaxStrings) {
            const char C = FText[FP];
            if (C == ' ' || C == '\t' || IsLineBreak(C) || C == '\v' || C == '\f') {
                ++FP;
            } else if (C == '/' && At(FP + 1) == '/') {
                SkipLine();
            } else if (C == '/' && At(FP + 1) == '*') {
                SkipBlockComment();
            } else if (C == '"' || C == '\'') {
                ReadString(C);
                FExpressionNext = false;
            } else if (C == '`') {
                ++FP;
                ReadTemplate();
            } else if (C == '/') {
                if (!FExpressionNext) {
                    ++FP;
                    FExpressionNext = true;
                } else if (ReadRegex()) {
                    FExpressionNext = false;
                } else {
                    // A regular expression that a line break cuts makes the
                    // rest of its line unreadable. Nothing of it is listed,
                    // so that a rewrite of a later string cannot make the
                    // line read otherwise.
                    SkipLine();
                }
            } else if (IsDigit(C) || (C == '.' && IsDigit(At(FP + 1)))) {
                while (FP < FEnd && (IsNameChar(FText[FP]) || FText[FP] == '.'))
                    ++FP;
                FExpressionNext = false;
            } else if (IsNameChar(C)) {
                const int64_t First = FP;
                while (FP < FEnd && IsNameChar(FText[FP]))
                    ++FP;
                FExpressionNext = IsExpressionKeyword(
                    FText.substr(static_cast<size_t>(First), static_cast<size_t>(FP - First)));
            } else {
                ReadPunctuator(C);
            }
        }
    }

private:
    char At(int64_t P) const { return P < FEnd ? FText[static_cast<size_t>(P)] : '\0'; }

    void SkipLine() {
        while (FP < FEnd && !IsLineBreak(FText[FP]))
            ++FP;
    }

    void SkipBlockComment() {
        const size_t Close = FText.substr(0, static_cast<size_t>(FEnd)).find("*/", FP + 2);
        FP = Close == std::string_view::npos ? FEnd : static_cast<int64_t>(Close) + 2;
    }

    // From the opening quote at FP to after the closing one.
    void ReadString(char Quote) {
        const int64_t First = FP + 1;
        for (FP = First; FP < FEnd; ++FP) {
            const char C = FText[FP];
            if (C == Quote) {
                FStrings.push_back({First, FP - First});
                ++FP;
                return;
            }
            if (C == '\\') {
                // A line continuation may be CR LF.
                if (At(FP + 1) == '\r' && At(FP + 2) == '\n')
                    ++FP;
                ++FP;
            } else if (IsLineBreak(C)) {
                return;
            }
        }
        FStrings.push_back({First, FEnd - First});
    }

    // The text of a template literal from FP (after its "`" or after the "}"
    // that closed a substitution) to after its closing "`", or into the next
    // substitution, which is read as code.
    void ReadTemplate() {
        while (FP < FEnd) {
            const char C = FText[FP];
            if (C == '\\') {
                FP += 2;
            } else if (C == '`') {
                ++FP;
                FExpressionNext = false;
                return;
            } else if (C == '$' && At(FP + 1) == '{') {
                FP += 2;
                FSubstitutions.push_back(0);
                FExpressionNext = true;
                return;
            } else {
                ++FP;
            }
        }
        FP = FEnd;
    }

    // A regular expression literal from the "/" at FP, with its flags. When
    // a line break comes before its end: false, and FP stays.
    bool ReadRegex() {
        bool InClass = false;
        for (int64_t P = FP + 1; P < FEnd; ++P) {
            const char C = FText[P];
            if (IsLineBreak(C))
                return false;
            if (C == '\\') {
                ++P;
                if (P < FEnd && IsLineBreak(FText[P]))
                    return false;
            } else if (C == '[') {
                InClass = true;
            } else if (C == ']') {
                InClass = false;
            } else if (C == '/' && !InClass) {
                FP = P + 1;
                while (FP < FEnd && IsNameChar(FText[FP]))
                    ++FP;
                return true;
            }
        }
        return false;
    }

    void ReadPunctuator(char C) {
        ++FP;
        switch (C) {
        case ')':
        case ']':
            FExpressionNext = false;
            break;
        case '{':
            if (!FSubstitutions.empty())
                ++FSubstitutions.back();
            FExpressionNext = true;
            break;
        case '}':
            if (!FSubstitutions.empty() && FSubstitutions.back() == 0) {
                FSubstitutions.pop_back();
                ReadTemplate();
                return;
            }
            if (!FSubstitutions.empty())
                --FSubstitutions.back();
            // The end of a block: a statement, which may be a regular
            // expression, can follow.
            FExpressionNext = true;
            break;
        case '+':
        case '-':
            // "a++ / b": after an increment an operator follows.
            if (At(FP) == C) {
                ++FP;
                FExpressionNext = false;
            } else {
                FExpressionNext = true;
            }
            break;
        default:
            FExpressionNext = true;
            break;
        }
    }

    std::string_view FText;
    int64_t FP;
    const int64_t FEnd;
    std::vector<TScriptString>& FStrings;
    const size_t FMaxStrings;
    // Whether an expression may start here (a "/" then starts a regular
    // expression).
    bool FExpressionNext = true;
    // For each open "${" of a template, the "{" opened inside it and not yet
    // closed.
    std::vector<int> FSubstitutions;
};

} // namespace

void LexScriptStrings(std::string_view Text, int64_t Start, int64_t End,
                      std::vector<TScriptString>& Strings, size_t MaxStrings) {
    if (End > static_cast<int64_t>(Text.size()))
        End = static_cast<int64_t>(Text.size());
    TLexer(Text, Start, End, Strings, MaxStrings).Run();
}
