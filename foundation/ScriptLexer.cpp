#include "foundation/ScriptLexer.h"

#include "platform/ByteText.h"

#include <array>

namespace {

bool IsLineBreak(char C) {
    return C == '\n' || C == '\r';
}

// The length of the UTF-8 sequence at P when it is one of the blanks and
// line breaks beyond ASCII (a no-break space, the byte-order mark, the other
// space separators; U+2028 and U+2029 break lines), else 0.
int64_t WideBlankLength(std::string_view Text, int64_t P, int64_t End, bool& LineBreak) {
    const auto At = [&](int64_t I) {
        return I < End ? static_cast<unsigned char>(Text[static_cast<size_t>(I)]) : 0u;
    };
    LineBreak = false;
    const unsigned B0 = At(P);
    if (B0 == 0xC2)
        return At(P + 1) == 0xA0 ? 2 : 0;
    if (B0 < 0xE1 || B0 > 0xEF)
        return 0;
    const unsigned B1 = At(P + 1);
    const unsigned B2 = At(P + 2);
    if (B0 == 0xE1)
        return B1 == 0x9A && B2 == 0x80 ? 3 : 0; // U+1680
    if (B0 == 0xE2 && B1 == 0x80) {
        LineBreak = B2 == 0xA8 || B2 == 0xA9;
        return (B2 >= 0x80 && B2 <= 0x8A) || LineBreak || B2 == 0xAF ? 3 : 0;
    }
    if (B0 == 0xE2)
        return B1 == 0x81 && B2 == 0x9F ? 3 : 0; // U+205F
    if (B0 == 0xE3)
        return B1 == 0x80 && B2 == 0x80 ? 3 : 0; // U+3000
    if (B0 == 0xEF)
        return B1 == 0xBB && B2 == 0xBF ? 3 : 0; // U+FEFF
    return 0;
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

// The words whose parenthesised head is followed by a statement, which may
// start with a regular expression: "if (x) /re/.test(s)".
bool IsStatementHeadKeyword(std::string_view Word) {
    return Word == "if" || Word == "while" || Word == "for" || Word == "with";
}

class TLexer {
public:
    TLexer(std::string_view Text, int64_t Start, int64_t End, std::vector<TScriptString>& Strings,
           size_t MaxStrings)
        : FText(Text), FP(Start), FEnd(End), FStrings(Strings), FMaxStrings(MaxStrings) {}

    void Run() {
        // A hashbang line at the start is a comment.
        if (At(FP) == '#' && At(FP + 1) == '!')
            SkipLine();
        while (FP < FEnd && FStrings.size() < FMaxStrings) {
            const char C = FText[FP];
            bool WideBreak = false;
            int64_t Wide = 0;
            if (C == ' ' || C == '\t' || IsLineBreak(C) || C == '\v' || C == '\f') {
                FLineStart = FLineStart || IsLineBreak(C);
                ++FP;
                continue;
            }
            if ((Wide = WideBlankLength(FText, FP, FEnd, WideBreak)) > 0) {
                FLineStart = FLineStart || WideBreak;
                FP += Wide;
                continue;
            }
            if (C == '/' && At(FP + 1) == '/') {
                SkipLine();
                continue;
            }
            if (C == '/' && At(FP + 1) == '*') {
                SkipBlockComment();
                continue;
            }
            // The comments of HTML: "<!--" anywhere and "-->" first on a
            // line hide the rest of the line.
            if ((C == '<' && At(FP + 1) == '!' && At(FP + 2) == '-' && At(FP + 3) == '-') ||
                (FLineStart && C == '-' && At(FP + 1) == '-' && At(FP + 2) == '>')) {
                SkipLine();
                continue;
            }
            const bool StatementHead = FStatementHead;
            FStatementHead = false;
            FLineStart = false;
            if (C == '"' || C == '\'') {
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
                bool Unused = false;
                while (FP < FEnd && IsNameChar(FText[FP]) &&
                       WideBlankLength(FText, FP, FEnd, Unused) == 0)
                    ++FP;
                const std::string_view Word =
                    FText.substr(static_cast<size_t>(First), static_cast<size_t>(FP - First));
                FExpressionNext = IsExpressionKeyword(Word);
                // "for await (": the head is still the loop's.
                FStatementHead = IsStatementHeadKeyword(Word) || (StatementHead && Word == "await");
            } else {
                ReadPunctuator(C, StatementHead);
            }
        }
    }

private:
    char At(int64_t P) const { return P < FEnd ? FText[static_cast<size_t>(P)] : '\0'; }

    // To the line break that ends the line (which is left to be read).
    void SkipLine() {
        bool WideBreak = false;
        while (FP < FEnd && !IsLineBreak(FText[FP]) &&
               !(WideBlankLength(FText, FP, FEnd, WideBreak) > 0 && WideBreak))
            ++FP;
    }

    void SkipBlockComment() {
        const size_t Close = FText.substr(0, static_cast<size_t>(FEnd)).find("*/", FP + 2);
        const int64_t After =
            Close == std::string_view::npos ? FEnd : static_cast<int64_t>(Close) + 2;
        for (bool WideBreak = false; FP < After && !FLineStart; ++FP)
            FLineStart = IsLineBreak(FText[FP]) ||
                         (WideBlankLength(FText, FP, After, WideBreak) > 0 && WideBreak);
        FP = After;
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

    void ReadPunctuator(char C, bool StatementHead) {
        ++FP;
        switch (C) {
        case '(':
            FParens.push_back(StatementHead);
            FExpressionNext = true;
            break;
        case ')':
            // After the head of an if, while, for or with a statement starts.
            FExpressionNext = !FParens.empty() && FParens.back();
            if (!FParens.empty())
                FParens.pop_back();
            break;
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
    // For each open "(", whether it holds the head of an if, while, for or
    // with.
    std::vector<bool> FParens;
    // Whether the last token was if, while, for or with (or the await of
    // "for await").
    bool FStatementHead = false;
    // Whether only blanks and comments stand between the last line break
    // (or the start) and here.
    bool FLineStart = true;
};

} // namespace

void LexScriptStrings(std::string_view Text, int64_t Start, int64_t End,
                      std::vector<TScriptString>& Strings, size_t MaxStrings) {
    if (End > static_cast<int64_t>(Text.size()))
        End = static_cast<int64_t>(Text.size());
    TLexer(Text, Start, End, Strings, MaxStrings).Run();
}

bool IsScriptSectionEnd(std::string_view Ahead) {
    constexpr std::string_view Tag = "</script";
    if (Ahead.size() <= Tag.size() || !platform::AsciiSameText(Ahead.substr(0, Tag.size()), Tag))
        return false;
    switch (Ahead[Tag.size()]) {
    case '\t':
    case '\n':
    case '\f':
    case '\r':
    case ' ':
    case '/':
    case '>':
        return true;
    default:
        return false;
    }
}
