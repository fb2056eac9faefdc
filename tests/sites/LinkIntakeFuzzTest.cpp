/*
 * Feeds the link intake's fuzz target with stored seeds and with mutations of them, and expects an
 * empty string back, since any other text is a failure. Both tests first insist on having seeds,
 * because a loop over none would prove nothing.
 */
#include "tests/fuzz/LinkIntakeTarget.h"
#include "tests/support/FuzzInputs.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Pieces that reach the intake's corners: schemes, separators, dot
// segments, references, escapes, controls and bytes above 127.
const std::vector<std::string_view> Tokens = {
    "http://", "https://", "HTTP:",      "mailto:", "://",   "/",        "\\",   "../",
    "./",      "%2e%2e/",  "?",          "#",       "&amp;", "&eacute;", ";",    "%",
    "%20",     " ",        "\t",         "\r\n",    "\n",    "\x01",     "\x7f", "\xc3\xa9",
    "\xff",    "file:",    "index.html", ".php",    "//",    "\0"};

TEST(LinkIntakeFuzz, SeedInputsKeepTheBounds) {
    const std::vector<std::string> Seeds = testsupport::FuzzSeeds("link-intake");
    ASSERT_FALSE(Seeds.empty());
    for (const std::string& Seed : Seeds) {
        EXPECT_EQ(testsupport::FuzzLinkIntake(Seed), "") << testsupport::EscapedInput(Seed);
    }
}

TEST(LinkIntakeFuzz, MutatedInputsKeepTheBounds) {
    const std::vector<std::string> Seeds = testsupport::FuzzSeeds("link-intake");
    ASSERT_FALSE(Seeds.empty());
    std::mt19937 Random(20250611);
    std::string Input;
    for (int Round = 0; Round < 3000; ++Round) {
        // Even rounds start again from a seed and odd rounds mutate the previous result once more,
        // so an input is at most two mutations away from its seed.
        Input = testsupport::MutateInput(
            Round % 2 == 0 ? Seeds[static_cast<std::size_t>(Round) % Seeds.size()] : Input, Tokens,
            200, 8, Random);
        ASSERT_EQ(testsupport::FuzzLinkIntake(Input), "") << testsupport::EscapedInput(Input);
    }
}

} // namespace
