/*
 * Runs the Set-Cookie fuzz target inside the ordinary tests. Each input goes through RunInput,
 * where an empty result means that no rule was broken. The seed corpus is first replayed
 * unchanged, then mutated with header fragments from Tokens, and finally very long headers are
 * tried.
 */
#include "tests/fuzz/SetCookieTarget.h"
#include "tests/support/FuzzInputs.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;

std::string RunInput(const std::string& Input) {
    return testsupport::FuzzSetCookie(Input);
}

// The seed corpus of the fuzzer; crash inputs found later belong there too.
std::vector<std::string> Seeds() {
    return testsupport::FuzzSeeds("set-cookie");
}

// Pieces of a header the mutations put in: its separators, attribute names,
// a date, a number at the edge of its range, and every seed whole, so that
// one header can be spliced into another.
std::vector<std::string_view> Tokens(const std::vector<std::string>& Seeds) {
    std::vector<std::string_view> Result = {";",
                                            "=",
                                            " ",
                                            "; ",
                                            "Domain=",
                                            "Path=/",
                                            "Max-Age=",
                                            "Expires=",
                                            "Secure",
                                            ".",
                                            "\\",
                                            "set-cookie:",
                                            "\r\n",
                                            "\0"sv,
                                            "Thu, 01 Jan 1970 00:00:00 GMT",
                                            "-9223372036854775808"};
    // The views point into the strings of Seeds, so that vector must outlive the result and stay
    // unchanged. The NUL entry above needs its sv suffix: a view made from the plain literal would
    // be empty.
    Result.insert(Result.end(), Seeds.begin(), Seeds.end());
    return Result;
}

TEST(SetCookieFuzz, SeedsReplay) {
    const std::vector<std::string> Corpus = Seeds();
    ASSERT_FALSE(Corpus.empty()) << "no seed inputs found";
    for (const std::string& Seed : Corpus) {
        EXPECT_EQ(RunInput(Seed), "") << testsupport::EscapedInput(Seed);
    }
}

TEST(SetCookieFuzz, MutatedHeadersKeepTheRules) {
    const std::vector<std::string> Corpus = Seeds();
    // An empty corpus would also make the modulo below divide by zero.
    ASSERT_FALSE(Corpus.empty()) << "no seed inputs found";
    const std::vector<std::string_view> Pieces = Tokens(Corpus);
    std::mt19937 Random(20240601);
    for (int I = 0; I < 4000; ++I) {
        const std::string Input =
            testsupport::MutateInput(Corpus[I % Corpus.size()], Pieces, 32, 16, Random);
        const std::string Broken = RunInput(Input);
        ASSERT_EQ(Broken, "") << "input " << I << ": " << testsupport::EscapedInput(Input);
    }
}

TEST(SetCookieFuzz, LongHeadersEnd) {
    std::string Many;
    for (int I = 0; I < 1000; ++I) {
        // For I = 8 this adds "c8=8; Path=/p;", as 8 % 7 is 1.
        Many += "c" + std::to_string(I) + "=" + std::to_string(I) + "; Path=/" +
                std::string(static_cast<std::size_t>(I % 7), 'p') + ";";
    }
    EXPECT_EQ(RunInput(Many), "");
    // Nothing but separators: a reader that recursed once for each would risk running out of
    // stack.
    EXPECT_EQ(RunInput(std::string(200000, ';')), "");
    EXPECT_EQ(RunInput(std::string(100000, '=')), "");
    EXPECT_EQ(RunInput("a=" + std::string(100000, 'x') + "; Domain=" + std::string(50000, '.')),
              "");
}

} // namespace
