#pragma once

#include "foundation/Classes2.h"
#include "foundation/Exception.h"
#include "sites/FilterItem.h"

#include <cstdint>
#include <string_view>
#include <vector>

class TLog;

// The advanced filter expression: a boolean formula over the numbers of a
// site's filter items, such as "1 and (2 or not 3)", compiled to postfix
// code and run over the items' results.
//
// Grammar (white space is every byte of code 0 to 32, numbers are runs of
// 0-9, words runs of A-Z and a-z):
//   expression: operand { ("and" | "or" | "xor") operand }   (any case)
//   operand:    "(" expression | number | "not" operand | another word
// The three operators have equal precedence and group from the left. An
// expression ends at the end of the text or at ")", which it consumes; so a
// ")" without its "(" leaves the bracket depth below 0. Another word at an
// operand's place adds nothing, which the operand count then reports.
//
// The expression is written by the user and carried by sites files, so the
// compiler is bounded: it reads each byte once, its code is never longer than
// the text, and nesting ("(" and "not") deeper than MaxExpressionNesting
// levels is refused instead of exhausting the stack.

// Raised by the compiler with the texts the filter editor shows.
class EExpressionError : public Exception {
public:
    using Exception::Exception;
};

inline constexpr int MaxExpressionNesting = 256;

enum class TEvalKind : std::uint8_t { Operand, Not, And, Xor, Or };

// One postfix entry; an operand names the 1-based number of an item among
// the items that take part in evaluation.
struct TEvalItem {
    TEvalKind EntryKind = TEvalKind::Operand;
    std::int32_t ItemNumber = 0;
};

class TEvalList : public TObjectList<TEvalItem> {};

// Compiles Expression over ItemCount numbered items into Postfix, which is
// emptied first. When the text parsed, Trace (if given) gets the code: a line
// of asterisks, then "Push: n", "Not", "And", "Xor" or "Or" per entry; then
// the operand count and the brackets are checked. Raises EExpressionError;
// Postfix is empty after an error.
void CompileFilterExpression(std::string_view Expression, int ItemCount, TEvalList& Postfix,
                             TLog* Trace);

// Runs Postfix on a stack over the items' results (Results[n - 1] for item
// n). The answer is the top of the stack, False when it is empty; it is
// False as well when the code names an item that does not exist (any more).
TFilterTruth RunFilterExpression(const TEvalList& Postfix,
                                 const std::vector<TFilterTruth>& Results);
