#include "tests/fuzz/TagTokenizerTarget.h"
#include "tests/support/FuzzInputs.h"
#include "tests/support/TempHome.h"

#include <fstream>
#include <gtest/gtest.h>
#include <random>

namespace {

std::vector<std::string> Seeds() {
    return testsupport::FuzzSeeds("tag-tokenizer");
}

// Pieces of syntax the mutations splice in, so that the inputs reach the
// tokenizer's corners rather than only its text runs.
const std::vector<std::string_view> Tokens = {
    "<",        ">",        "\"", "'",  "=",  "/", "<?", "</",       "-",     "-->", "<!--",
    "<script>", "</script", "\\", "\r", "\n", " ", "\f", "\xFF\xFE", "<a b=", "'x'", "\"\n"};

std::string Mutate(const std::string& input, std::mt19937& random) {
    return testsupport::MutateInput(input, Tokens, 64, 16, random);
}

TEST(TagTokenizerFuzz, SeedInputsKeepTheBounds) {
    const std::vector<std::string> seeds = Seeds();
    ASSERT_FALSE(seeds.empty()) << "no seed inputs in tests/data/fuzz/tag-tokenizer";
    for (const std::string& seed : seeds) {
        EXPECT_EQ(testsupport::FuzzTagTokenizer(seed), "") << testsupport::EscapedInput(seed);
    }
}

TEST(TagTokenizerFuzz, MutatedInputsEndAndKeepTheBounds) {
    const std::vector<std::string> seeds = Seeds();
    ASSERT_FALSE(seeds.empty());
    std::mt19937 random(20240601);
    for (int round = 0; round < 4000; ++round) {
        const std::string input =
            Mutate(seeds[static_cast<std::size_t>(round) % seeds.size()], random);
        ASSERT_EQ(testsupport::FuzzTagTokenizer(input), "") << testsupport::EscapedInput(input);
    }
}

// The file source reads in blocks and gives characters back across them;
// a file must give exactly the events its text gives.
TEST(TagTokenizerFuzz, FilesAcrossBlockBoundariesReadLikeStrings) {
    const std::vector<std::string> seeds = Seeds();
    ASSERT_FALSE(seeds.empty());
    const std::string path = testsupport::MakeTempFolder() + "input.dat";
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        // Shift the input so that its tags straddle the end of the first block.
        const std::string input =
            std::string(4096 - 1 - static_cast<std::size_t>(round) % 24, ' ') +
            Mutate(seeds[static_cast<std::size_t>(round) % seeds.size()], random);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << input;
        for (const auto& mode : testsupport::TagTokenizerModes()) {
            std::string from_string;
            std::string from_file;
            TParseHTML by_string;
            TParseHTML by_file;
            for (auto* parser : {&by_string, &by_file}) {
                parser->CommandPrefix = mode.prefix;
                parser->SetEnableScripts(mode.scripts);
            }
            testsupport::TraceTagEvents(by_string, from_string);
            testsupport::TraceTagEvents(by_file, from_file);
            if (mode.whole_script) {
                by_string.ParseScriptString(input);
                by_file.ParseScriptFile(path);
            } else {
                by_string.ParseString(input);
                by_file.ParseFile(path);
            }
            ASSERT_EQ(from_file, from_string) << testsupport::EscapedInput(input);
        }
    }
}

} // namespace
