/*
 * Gives the forms target the stored seeds as they are, then 3000 mutated inputs; an empty answer
 * means the bounds held. Both tests demand a seed first, since the loop would check nothing or the
 * remainder would divide by zero.
 */
#include "tests/fuzz/FormsTarget.h"
#include "tests/support/FuzzInputs.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// Pieces of forms the mutations splice in, so that the inputs reach the
// collector's corners rather than only plain text.
const std::vector<std::string_view> Tokens = {
    "<form",       "</form>",  "<input",       "<select", "</select>", "<option",  "<button",
    "<base href=", " name=",   " value=",      " type=",  "image",     "password", "submit",
    "checkbox",    " checked", " action",      "=\"",     "'",         ">",        "&amp;",
    "#",           "?",        " method=post", "\xff",    " selected"};

TEST(FormsFuzz, SeedInputsKeepTheBounds) {
    const std::vector<std::string> Seeds = testsupport::FuzzSeeds("forms");
    ASSERT_FALSE(Seeds.empty());
    for (const std::string& Seed : Seeds) {
        EXPECT_EQ(testsupport::FuzzForms(Seed), "") << testsupport::EscapedInput(Seed);
    }
}

TEST(FormsFuzz, MutatedInputsKeepTheBounds) {
    const std::vector<std::string> Seeds = testsupport::FuzzSeeds("forms");
    ASSERT_FALSE(Seeds.empty());
    // The fixed seed repeats the same inputs on each run.
    std::mt19937 Random(20240921);
    std::string Input;
    for (int Round = 0; Round < 3000; ++Round) {
        // Odd rounds mutate the previous result again, so round 7 builds on round 6; round 0
        // starts from a seed, not from the empty Input.
        Input = testsupport::MutateInput(
            Round % 2 == 0 ? Seeds[static_cast<std::size_t>(Round) % Seeds.size()] : Input, Tokens,
            400, 16, Random);
        ASSERT_EQ(testsupport::FuzzForms(Input), "") << testsupport::EscapedInput(Input);
    }
}

} // namespace
