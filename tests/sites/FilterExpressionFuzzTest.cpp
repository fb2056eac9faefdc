/*
 * Runs the filter expression fuzz target over stored seeds and over random variations of them; an
 * empty result means that an input passed, and other text fails the test.
 */
#include "tests/fuzz/FilterExpressionTarget.h"
#include "tests/support/FuzzSeeds.h"

#include <gtest/gtest.h>
#include <iterator>
#include <random>

namespace {

// Pieces of the grammar the mutations splice in, so that the inputs reach
// the compiler's corners rather than only its error for a stray byte.
const char* const Tokens[] = {"(", ")",         " and ", "OR",          " xor ",    "not ", "Not(",
                              "1", "4",         "5",     "0",           " ",        "\t",   "\x01",
                              "$", "[deleted]", "\xff",  "99999999999", "((((((((", "))))"};

// Applies one to eight random edits to its own copy of the input, so the caller's seeds stay as
// they are.
std::string Mutate(std::string Input, std::mt19937& Random) {
    const auto Pick = [&Random](std::size_t Bound) {
        // An empty range gives 0, as a remainder by zero is undefined.
        return Bound == 0 ? 0 : static_cast<std::size_t>(Random() % Bound);
    };
    const std::size_t Steps = 1 + Pick(8);
    for (std::size_t Step = 0; Step < Steps; ++Step) {
        // At may equal the size, a position that insert, erase and resize all accept.
        const std::size_t At = Pick(Input.size() + 1);
        switch (Pick(6)) {
        case 0:
            if (!Input.empty()) {
                Input[Pick(Input.size())] = static_cast<char>(Random() & 0xFF);
            }
            break;
        case 1:
        case 2:
            // Two of the six draws lead here, so pieces of the grammar come in more often than
            // other edits.
            Input.insert(At, Tokens[Pick(std::size(Tokens))]);
            break;
        case 3:
            Input.erase(At, Pick(8));
            break;
        case 4:
            // substr returns a separate string, so the text can be inserted into itself.
            Input.insert(At, Input.substr(Pick(Input.size() + 1), Pick(600)));
            break;
        case 5:
            Input.resize(At);
            break;
        }
    }
    return Input;
}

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
    // A fixed start value lets a failing round be repeated.
    std::mt19937 Random(20240917);
    std::string Input;
    for (int Round = 0; Round < 4000; ++Round) {
        // Half the rounds build on the previous input, so texts grow long
        // and deeply nested.
        Input = Mutate(
            Round % 2 == 0 ? Seeds[static_cast<std::size_t>(Round) % Seeds.size()] : Input, Random);
        // Stops at the first failure, as the next round would build on this input or replace it.
        ASSERT_EQ(testsupport::FuzzFilterExpression(Input), "") << testsupport::EscapedInput(Input);
    }
}

} // namespace
