/*
 * Tests the compiler that turns a filter expression into postfix code, and the function that runs
 * this code over the results of the numbered filters. Two helpers turn the code and the errors
 * into text, so most tests compare strings from a table. The last test goes through TFilterList,
 * whose Prepare compiles the list's expression and traces the code to a log.
 */
#include "sites/FilterExpression.h"

#include "foundation/Logging.h"
#include "sites/FilterList.h"
#include "tests/support/TempHome.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

std::string Code(const TEvalList& Postfix) {
    std::string Text;
    for (const auto& Entry : Postfix.List()) {
        // Indexed by the value of EntryKind, so the names must keep the order of that enumeration.
        // The first one is empty because an operand prints its number instead.
        const char* const Names[] = {"", "Not", "And", "Xor", "Or"};
        if (!Text.empty()) {
            Text += ' ';
        }
        Text += Entry->EntryKind == TEvalKind::Operand ? std::to_string(Entry->ItemNumber)
                                                       : Names[static_cast<int>(Entry->EntryKind)];
    }
    return Text;
}

// Returns the error's message, or the code behind "compiled: " when there was no error, so that a
// failed comparison shows what came out. After an error the list must be empty, so no half-built
// code is left to run.
std::string CompileError(std::string_view Expression, int ItemCount) {
    TEvalList Postfix;
    try {
        CompileFilterExpression(Expression, ItemCount, Postfix, nullptr);
    } catch (const EExpressionError& Error) {
        EXPECT_EQ(Postfix.Count(), 0) << Expression;
        return Error.Message();
    }
    return "compiled: " + Code(Postfix);
}

// The binary operators have equal rank and group from the left: "1 or 2 and 3" gives "1 2 Or 3
// And", that is (1 or 2) and 3. "not" binds tighter, and control characters count as blanks.
TEST(FilterExpression, CompilesToPostfix) {
    struct Case {
        const char* Expression;
        const char* Code;
    } const Cases[] = {
        {"1", "1"},
        {"1 and (2 or 3)", "1 2 3 Or And"},
        {"not 1 xor 2", "1 Not 2 Xor"},
        {"1 or 2 and 3", "1 2 Or 3 And"},
        {"NOT NOT 2", "2 Not Not"},
        {"(((3)))", "3"},
        {"1and2", "1 2 And"},
        {"\x01 1\x1f"
         "and\n2",
         "1 2 And"},
        {"01 xor 003", "1 3 Xor"},
    };
    for (const Case& C : Cases) {
        TEvalList Postfix;
        CompileFilterExpression(C.Expression, 3, Postfix, nullptr);
        EXPECT_EQ(Code(Postfix), C.Code) << C.Expression;
    }
}

// Three filters are declared, so 0 and 4 are out of range. "007" is reported as 7 because it was
// converted first, while 99999999999 cannot be converted and is quoted as written. An unknown
// operator is quoted in lower case.
TEST(FilterExpression, ErrorsCarryTheirTexts) {
    struct Case {
        const char* Expression;
        const char* Message;
    } const Cases[] = {
        {"1 2", "Unknown operator: \"\""},
        {"1 NAND 2", "Unknown operator: \"nand\""},
        {"(1", "Brackets do not match"},
        {"1)", "Brackets do not match"},
        {"(1)) or (2", "Brackets do not match"},
        {"4", "Undeclared filter: \"4\""},
        {"0", "Undeclared filter: \"0\""},
        {"007", "Undeclared filter: \"7\""},
        {"99999999999", "Error converting expression: \"99999999999\""},
        {"1 and foo", "Syntax error in expression"},
        {"foo", "Syntax error in expression"},
        {"not foo", "Syntax error in expression"},
        {"1 and", "Syntax error in expression"},
        {"", "Syntax error in expression"},
        {"  ", "Syntax error in expression"},
        {"(", "Syntax error in expression"},
        {"()", "Unknown item in expression \")\""},
        {"1 and $x y", "Unknown item in expression \"$x\""},
        {"1 or -2", "Unknown item in expression \"-2\""},
        {"1 or \x7f\xc3\xa9 2", "Unknown item in expression \"\x7f\xc3\xa9\""},
        {"[deleted] and 1", "Unknown item in expression \"[deleted]\""},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(CompileError(C.Expression, 3), C.Message) << C.Expression;
    }
}

// Brackets and "not" nest by recursion; a text from a sites file must not be
// able to exhaust the stack.
TEST(FilterExpression, DeepNestingIsRefused) {
    // Both depths derive from the limit, so the test follows when the constant changes.
    const int Deep = MaxExpressionNesting + 1;
    const int Fine = MaxExpressionNesting - 1;
    const auto Brackets = [](int Depth) {
        return std::string(static_cast<std::size_t>(Depth), '(') + "1" +
               std::string(static_cast<std::size_t>(Depth), ')');
    };
    const auto Nots = [](int Depth) {
        std::string Text;
        for (int I = 0; I < Depth; ++I) {
            Text += "not ";
        }
        return Text + "1";
    };
    EXPECT_EQ(CompileError(Brackets(Fine), 1), "compiled: 1");
    EXPECT_EQ(CompileError(Brackets(Deep), 1), "Syntax error in expression");
    EXPECT_EQ(CompileError(Nots(Deep), 1), "Syntax error in expression");
    // The brackets are never closed, so the depth check has to end the descent long before the
    // text does.
    EXPECT_EQ(CompileError(std::string(100000, '('), 1), "Syntax error in expression");
    TEvalList Postfix;
    CompileFilterExpression(Nots(Fine), 1, Postfix, nullptr);
    // One operand and one entry for each "not".
    EXPECT_EQ(Postfix.Count(), Fine + 1);
}

TEST(FilterExpression, RunsOverItemResults) {
    TEvalList Postfix;
    CompileFilterExpression("1 and not 2", 2, Postfix, nullptr);
    const TFilterTruth T = TFilterTruth::True;
    const TFilterTruth F = TFilterTruth::False;
    const TFilterTruth U = TFilterTruth::Unknown;
    // The first result belongs to filter 1. False and Unknown is False whatever filter 2 turns out
    // to be, but True and Unknown stays open.
    EXPECT_EQ(RunFilterExpression(Postfix, {T, F}), T);
    EXPECT_EQ(RunFilterExpression(Postfix, {T, T}), F);
    EXPECT_EQ(RunFilterExpression(Postfix, {F, U}), F);
    EXPECT_EQ(RunFilterExpression(Postfix, {T, U}), U);
    // A result missing for filter 2 makes the whole run False. Were it merely taken as False,
    // "not" would turn it around and the answer would be True.
    EXPECT_EQ(RunFilterExpression(Postfix, {T}), F);
    EXPECT_EQ(RunFilterExpression(TEvalList(), {T}), F);
}

// Reads the bytes unchanged, so the CR LF line ends can be compared. A file that cannot be opened
// gives an empty string.
std::string ReadFile(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

TEST(FilterExpression, PrepareTracesTheCodeToFilterlogInTheDataFolder) {
    const std::string Folder = testsupport::MakeTempFolder();
    // Has to come before the first Prepare, which writes the trace.
    SetFilterLogFolder(Folder);
    TFilterList List;
    for (int I = 0; I < 2; ++I) {
        // The expressions name filters 1 and 2, so the list needs two items for them to be
        // declared.
        List.Add(std::make_unique<TFilterItem>());
    }
    List.SetAdvancedFiltering(true);
    List.SetAdvancedExpression("not 1 xor (2)");
    List.Prepare();
    // A text that parsed is traced before its final checks; one that did
    // not parse leaves no trace.
    List.SetAdvancedExpression("(1");
    EXPECT_THROW(List.Prepare(), EExpressionError);
    List.SetAdvancedExpression("1 2");
    EXPECT_THROW(List.Prepare(), EExpressionError);
    // Three calls of Prepare leave two blocks, each opened by a row of stars: the full code of the
    // first text, nothing for "(1", and the one operand pushed for "1 2" before its check failed.
    EXPECT_EQ(ReadFile(Folder + "filterlog.log"), "***************\r\n"
                                                  "Push: 1\r\n"
                                                  "Not\r\n"
                                                  "Push: 2\r\n"
                                                  "Xor\r\n"
                                                  "***************\r\n"
                                                  "Push: 1\r\n");
    EXPECT_EQ(GetFilterLog().FileName(), Folder + "filterlog.log");
}

} // namespace
