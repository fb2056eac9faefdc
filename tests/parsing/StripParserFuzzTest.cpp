/*
 * Runs the strip rewriters over a stored seed corpus, first unchanged and then with random
 * mutations. Each input goes to FuzzStripParser together with a rewriter and a mode, and an empty
 * result string means that the properties held. The replay reports each failing pair and goes on,
 * while the mutation run stops at its first failure. A fixed random seed makes that run
 * repeatable.
 */
#include "tests/fuzz/StripParserTarget.h"
#include "tests/support/FuzzInputs.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;
using testsupport::TStripFuzzMode;
using testsupport::TStripFuzzRewriter;

// One combination of rewriter and mode; Name only labels failure messages.
struct TEntry {
    TStripFuzzRewriter Rewriter;
    TStripFuzzMode Mode;
    const char* Name;
};

// The mutation test picks from this table by round number, so adding or reordering rows changes
// which input meets which combination.
constexpr TEntry Entries[] = {
    {TStripFuzzRewriter::Fast, TStripFuzzMode::Find, "fast find"},
    {TStripFuzzRewriter::Fast, TStripFuzzMode::Rewrite, "fast rewrite"},
    {TStripFuzzRewriter::Tag, TStripFuzzMode::Find, "older find"},
    {TStripFuzzRewriter::Tag, TStripFuzzMode::Rewrite, "older rewrite"},
};

// The seed corpus of the four fuzz entries, with every input that broke a
// property once: each replays through every entry.
TEST(StripParserFuzz, SeedsKeepEveryProperty) {
    const std::vector<std::string> Seeds = testsupport::FuzzSeeds("strip-parser");
    // With no seeds the loops below would run nothing and the test would pass without checking
    // anything.
    ASSERT_FALSE(Seeds.empty());
    for (const std::string& Seed : Seeds)
        for (const TEntry& Entry : Entries)
            EXPECT_EQ(testsupport::FuzzStripParser(Seed, Entry.Rewriter, Entry.Mode), "")
                << Entry.Name << ": " << testsupport::EscapedInput(Seed);
}

// Pieces of the constructs the rewriters react to, put into the seeds.
const std::vector<std::string_view> Pieces = {"<",
                                              ">",
                                              "=",
                                              "\"",
                                              "'",
                                              " ",
                                              "href=",
                                              "src=",
                                              "<a href=",
                                              "<base href=",
                                              "<img src=",
                                              "<applet code=",
                                              "codebase=",
                                              "<meta http-equiv=refresh content=",
                                              "url=",
                                              "siteloomwas",
                                              "siteloomlinkwas=",
                                              "siteloomattrwas=",
                                              "siteloomnew",
                                              "onclick=",
                                              "style=",
                                              "<script>",
                                              "</script>",
                                              "<style>",
                                              "</style>",
                                              "url(",
                                              ")",
                                              "@import ",
                                              "http://",
                                              "https://",
                                              "//",
                                              "../",
                                              "./",
                                              "%",
                                              "%2e",
                                              "%20",
                                              "?",
                                              "#",
                                              ":",
                                              "\\",
                                              "\0"sv,
                                              "javascript:",
                                              "Dial Protect",
                                              "protected.html#link=",
                                              "site.test",
                                              ":80",
                                              "+",
                                              "\xC3\xA9"};

// The zero byte among the pieces needs its sv suffix: built from a plain C string, that view would
// end at the zero and be empty.
TEST(StripParserFuzz, MutatedSeedsKeepEveryProperty) {
    const std::vector<std::string> Seeds = testsupport::FuzzSeeds("strip-parser");
    // This has to stop the test and not just report, because the seed index below is a remainder
    // by Seeds.size(), which must not be zero.
    ASSERT_FALSE(Seeds.empty());
    // The C++ standard fixes the output of mt19937 for a given seed, so a reported round can be
    // reached again by rerunning the test. An added or removed draw changes the rounds after it.
    std::mt19937 Random(20240923u);
    for (int Round = 0; Round < 1200; ++Round) {
        // Rounds walk through the seeds in order and start over at the end. A seed needs at least
        // one byte, since substr(1) throws on an empty string.
        const std::string& Seed = Seeds[static_cast<size_t>(Round) % Seeds.size()];
        // The first byte chooses the run: it stays a byte of its own.
        std::string Input = testsupport::MutateInput(Seed.substr(1), Pieces, 64, 16, Random);
        // Drawn after the mutation and put in front, so mutation never touches it. The generator
        // yields 32 bits, so the remainder by 256 gives each byte value the same chance.
        Input.insert(0, 1, static_cast<char>(Random() % 256));
        // The 1200 rounds spread evenly over the four entries, 300 for each.
        const TEntry& Entry = Entries[static_cast<size_t>(Round) % std::size(Entries)];
        ASSERT_EQ(testsupport::FuzzStripParser(Input, Entry.Rewriter, Entry.Mode), "")
            << Entry.Name << ", round " << Round << ": " << testsupport::EscapedInput(Input);
    }
}

} // namespace
