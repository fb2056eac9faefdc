#include "tests/fuzz/FilterExpressionTarget.h"
#include "tests/support/FuzzInputs.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// Pieces of the grammar the mutations splice in, so that the inputs reach
// the compiler's corners rather than only its error for a stray byte.
const std::vector<std::string_view> Tokens = {
    "(", ")", " and ", "OR",   " xor ", "not ",      "Not(", "1",           "4",        "5",
    "0", " ", "\t",    "\x01", "$",     "[deleted]", "\xff", "99999999999", "((((((((", "))))"};

TEST(FilterExpressionFuzz, SeedInputsKeepTheBounds) {
    const std::vector<std::string> Seeds = testsupport::FuzzSeeds("filter-expression");
    ASSERT_FALSE(Seeds.empty());
    for (const std::string& Seed : Seeds) {
        EXPECT_EQ(testsupport::FuzzFilterExpression(Seed), "") << testsupport::EscapedInput(Seed);
    }
}

TEST(FilterExpressionFuzz, MutatedInputsEndAndKeepTheBounds) {
    const std::vector<std::string> Seeds = testsupport::FuzzSeeds("filter-expression");
    ASSERT_FALSE(Seeds.empty());
    std::mt19937 Random(20240917);
    std::string Input;
    for (int Round = 0; Round < 4000; ++Round) {
        // Half the rounds build on the previous input, so texts grow long
        // and deeply nested.
        Input = testsupport::MutateInput(
            Round % 2 == 0 ? Seeds[static_cast<std::size_t>(Round) % Seeds.size()] : Input, Tokens,
            600, Random);
        ASSERT_EQ(testsupport::FuzzFilterExpression(Input), "") << testsupport::EscapedInput(Input);
    }
}

} // namespace
