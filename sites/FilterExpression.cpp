/*
 * Turns the text of a filter formula into postfix code and evaluates such code over the items'
 * three-valued results. The parser descends recursively and appends entries to the caller's list
 * as it reads, operands ahead of their operator. Compiling then checks the finished list for
 * operand count and bracket depth, which the parser leaves unjudged, and any error empties the
 * list. Evaluation needs only the list and a result for each numbered item, so one compilation
 * serves many runs.
 */
#include "sites/FilterExpression.h"

#include "foundation/Logging.h"
#include "foundation/StringUtil.h"
#include "platform/ByteText.h"

#include <memory>
#include <optional>
#include <string>

namespace {

bool IsDigit(char C) {
    return C >= '0' && C <= '9';
}
bool IsLetter(char C) {
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
}

std::string Quoted(std::string_view S) {
    std::string Text = "\"";
    Text += S;
    Text += '"';
    return Text;
}

// One-pass parser: FPos only moves forward, and the nested calls share it together with the
// bracket and nesting counts. An instance is good for a single `ParseExpression` from outside.
class TExpressionParser {
public:
    TExpressionParser(std::string_view Text, int ItemCount, TEvalList& Postfix)
        : FText(Text), FItemCount(ItemCount), FPostfix(Postfix) {}

    // Each operator is added right after its right operand, which gives equal precedence and
    // grouping from the left: "1 or 2 and 3" becomes 1 2 Or 3 And, that is (1 or 2) and 3.
    void ParseExpression() {
        ParseOperand();
        for (;;) {
            SkipWhite();
            if (AtEnd()) {
                return;
            }
            // The ")" ends the innermost running call. At the outermost level it ends the whole
            // parse: "1) and 2" stops after the bracket with a depth of -1, which `Compile`
            // refuses.
            if (FText[FPos] == ')') {
                ++FPos;
                --FBrackets;
                return;
            }
            // If no letter stands here the run is empty, so "1 2" raises the error with an empty
            // name in quotes. No blank is needed after a number: "1and 2" parses.
            const std::string Operator = platform::AsciiLowerCase(ReadRun(IsLetter));
            TEvalKind Kind;
            if (Operator == "and") {
                Kind = TEvalKind::And;
            } else if (Operator == "or") {
                Kind = TEvalKind::Or;
            } else if (Operator == "xor") {
                Kind = TEvalKind::Xor;
            } else {
                throw EExpressionError("Unknown operator: " + Quoted(Operator));
            }
            ParseOperand();
            Add(Kind, 0);
        }
    }

    int Brackets() const { return FBrackets; }

private:
    // A nesting level each: the recursion of "(" and "not" is what could
    // exhaust the stack on a hostile text.
    class TNestingGuard {
    public:
        // When this throws, the destructor does not run and the count stays one too high; nothing
        // reads it again, since the exception ends the parse.
        explicit TNestingGuard(int& Nesting) : FNesting(Nesting) {
            if (++FNesting > MaxExpressionNesting) {
                throw EExpressionError("Syntax error in expression");
            }
        }
        ~TNestingGuard() { --FNesting; }
        TNestingGuard(const TNestingGuard&) = delete;
        TNestingGuard& operator=(const TNestingGuard&) = delete;

    private:
        int& FNesting;
    };

    void ParseOperand() {
        // Both ways of nesting, "(" through `ParseExpression` and "not" directly, come back
        // through here, so one guard bounds them together. It is released on return, so a long
        // flat chain such as "1 and 2 and 3" stays at level 1.
        const TNestingGuard Guard(FNesting);
        SkipWhite();
        if (AtEnd()) {
            throw EExpressionError("Syntax error in expression");
        }
        const char C = FText[FPos];
        if (C == '(') {
            ++FPos;
            ++FBrackets;
            ParseExpression();
        } else if (IsDigit(C)) {
            ParseNumber();
        } else if (IsLetter(C)) {
            // "not" takes just the next operand, so "not 1 and 2" becomes 1 Not 2 And. Another
            // word is skipped without an entry: "1 and foo" leaves 1 And, whose balance of 0
            // `Compile` refuses.
            if (platform::AsciiSameText(ReadRun(IsLetter), "not")) {
                ParseOperand();
                Add(TEvalKind::Not, 0);
            }
        } else {
            // The first character is taken unconditionally, then everything up to the next blank,
            // so that the message quotes the whole item.
            const std::size_t Start = FPos++;
            ReadRun([](char Next) { return !platform::IsBlankOrControl(Next); });
            throw EExpressionError("Unknown item in expression " +
                                   Quoted(FText.substr(Start, FPos - Start)));
        }
    }

    void ParseNumber() {
        const std::string_view Digits = ReadRun(IsDigit);
        const std::optional<std::int32_t> Number = TryStrToInt(Digits);
        if (!Number) {
            throw EExpressionError("Error converting expression: " + Quoted(Digits));
        }
        // Numbers count from 1: with three items 1 to 3 pass, 0 and 4 are refused. With no items
        // every number is refused.
        if (*Number < 1 || *Number > FItemCount) {
            throw EExpressionError("Undeclared filter: " + Quoted(std::to_string(*Number)));
        }
        Add(TEvalKind::Operand, *Number);
    }

    void Add(TEvalKind Kind, std::int32_t ItemNumber) {
        FPostfix.Add(std::make_unique<TEvalItem>(TEvalItem{Kind, ItemNumber}));
    }

    bool AtEnd() const { return FPos >= FText.size(); }

    void SkipWhite() {
        while (!AtEnd() && platform::IsBlankOrControl(FText[FPos])) {
            ++FPos;
        }
    }

    template <typename Predicate> std::string_view ReadRun(Predicate Take) {
        const std::size_t Start = FPos;
        while (!AtEnd() && Take(FText[FPos])) {
            ++FPos;
        }
        return FText.substr(Start, FPos - Start);
    }

    std::string_view FText;
    std::size_t FPos = 0;
    int FItemCount;
    TEvalList& FPostfix;
    // Goes up at "(" and down at ")". The end of the text returns from all levels without touching
    // it, so an unclosed bracket leaves it above 0.
    int FBrackets = 0;
    int FNesting = 0;
};

void WriteTrace(const TEvalList& Postfix, TLog& Trace) {
    Trace.Add("***************");
    for (const auto& Entry : Postfix.List()) {
        switch (Entry->EntryKind) {
        case TEvalKind::Operand:
            Trace.Add("Push: " + std::to_string(Entry->ItemNumber));
            break;
        case TEvalKind::Not:
            Trace.Add("Not");
            break;
        case TEvalKind::And:
            Trace.Add("And");
            break;
        case TEvalKind::Xor:
            Trace.Add("Xor");
            break;
        case TEvalKind::Or:
            Trace.Add("Or");
            break;
        }
    }
}

void Compile(std::string_view Expression, int ItemCount, TEvalList& Postfix, TLog* Trace) {
    TExpressionParser Parser(Expression, ItemCount, Postfix);
    Parser.ParseExpression();
    // Traced ahead of the checks, so code that is then refused still shows in the trace.
    if (Trace != nullptr) {
        WriteTrace(Postfix, *Trace);
    }
    // Follows the stack depth a run would end with: an operand adds one, a binary operator turns
    // two values into one, "Not" keeps the depth. "1 and (2 or not 3)" gives 1 2 3 Not Or And:
    // three operands less two operators leave 1.
    int Balance = 0;
    for (const auto& Entry : Postfix.List()) {
        if (Entry->EntryKind == TEvalKind::Operand) {
            ++Balance;
        } else if (Entry->EntryKind != TEvalKind::Not) {
            --Balance;
        }
    }
    if (Balance != 1) {
        throw EExpressionError("Syntax error in expression");
    }
    // "(1" has a sound balance and fails only here, with a depth of 1. Where both checks would
    // fail, the operand count's message is the one raised.
    if (Parser.Brackets() != 0) {
        throw EExpressionError("Brackets do not match");
    }
}

} // namespace

void CompileFilterExpression(std::string_view Expression, int ItemCount, TEvalList& Postfix,
                             TLog* Trace) {
    Postfix.Clear();
    try {
        Compile(Expression, ItemCount, Postfix, Trace);
    } catch (...) {
        // Half-compiled code must never decide anything.
        Postfix.Clear();
        throw;
    }
}

TFilterTruth RunFilterExpression(const TEvalList& Postfix,
                                 const std::vector<TFilterTruth>& Results) {
    std::vector<TFilterTruth> Stack;
    // Compiled code never underflows; a missing operand counts as False all
    // the same.
    const auto Pop = [&Stack] {
        if (Stack.empty()) {
            return TFilterTruth::False;
        }
        const TFilterTruth Top = Stack.back();
        Stack.pop_back();
        return Top;
    };
    for (const auto& Entry : Postfix.List()) {
        switch (Entry->EntryKind) {
        case TEvalKind::Operand: {
            const std::int32_t Number = Entry->ItemNumber;
            if (Number < 1 || static_cast<std::size_t>(Number) > Results.size()) {
                // Code compiled before its items were removed says nothing
                // sound about the items left.
                return TFilterTruth::False;
            }
            // The test above has ruled out numbers below 1, so the cast and the step to a 0-based
            // index cannot wrap.
            Stack.push_back(Results[static_cast<std::size_t>(Number) - 1]);
            break;
        }
        case TEvalKind::Not:
            Stack.push_back(TruthNot(Pop()));
            break;
        case TEvalKind::And:
        case TEvalKind::Xor:
        case TEvalKind::Or: {
            // The right operand was pushed last and so comes off first.
            const TFilterTruth Right = Pop();
            const TFilterTruth Left = Pop();
            Stack.push_back(Entry->EntryKind == TEvalKind::And   ? TruthAnd(Left, Right)
                            : Entry->EntryKind == TEvalKind::Xor ? TruthXor(Left, Right)
                                                                 : TruthOr(Left, Right));
            break;
        }
        }
    }
    return Stack.empty() ? TFilterTruth::False : Stack.back();
}
