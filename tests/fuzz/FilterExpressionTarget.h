#pragma once

#include "foundation/Logging.h"
#include "sites/FilterExpression.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Fuzz entry point of the filter expression compiler: compiles `data` over
// four items (with a trace that has no file) and checks that an error is one
// of the compiler's texts and no longer than the input could make it, that
// compiled code is no longer than the text, names only existing items, and
// gives a definite answer for definite item results that agrees with the
// answer for unknown ones whenever that is definite. Returns what broke, or
// an empty text.
inline std::string FuzzFilterExpression(std::string_view data) {
    constexpr int items = 4;
    TEvalList postfix;
    TLog trace;
    try {
        CompileFilterExpression(data, items, postfix, &trace);
    } catch (const EExpressionError& error) {
        static const std::array<std::string_view, 6> texts = {
            "Syntax error in expression", "Error converting expression: \"",
            "Undeclared filter: \"",      "Unknown item in expression \"",
            "Unknown operator: \"",       "Brackets do not match"};
        const std::string& message = error.Message();
        bool known = false;
        for (const std::string_view text : texts) {
            known = known || message.starts_with(text);
        }
        if (!known) {
            return "unknown error text: " + message;
        }
        if (message.size() > data.size() + 40) {
            return "error text of " + std::to_string(message.size()) + " characters";
        }
        if (postfix.Count() != 0) {
            return "code left after an error";
        }
        return {};
    }
    if (static_cast<std::size_t>(postfix.Count()) > data.size()) {
        return std::to_string(postfix.Count()) + " entries from " + std::to_string(data.size()) +
               " characters";
    }
    for (const auto& entry : postfix.List()) {
        if (entry->EntryKind == TEvalKind::Operand &&
            (entry->ItemNumber < 1 || entry->ItemNumber > items)) {
            return "operand " + std::to_string(entry->ItemNumber);
        }
    }
    const TFilterTruth unknown =
        RunFilterExpression(postfix, std::vector<TFilterTruth>(items, TFilterTruth::Unknown));
    for (unsigned bits = 0; bits < (1u << items); ++bits) {
        std::vector<TFilterTruth> results;
        for (int i = 0; i < items; ++i) {
            results.push_back(TruthOf(((bits >> i) & 1u) != 0));
        }
        const TFilterTruth answer = RunFilterExpression(postfix, results);
        if (answer == TFilterTruth::Unknown) {
            return "no answer for definite results";
        }
        if (unknown != TFilterTruth::Unknown && unknown != answer) {
            return "the answer for unknown results is contradicted";
        }
    }
    return {};
}

} // namespace testsupport
