/*
 * Seed files and random mutations of them are fed to the tag tokenizer, to show that parsing ends,
 * keeps its bounds and does not depend on where the input comes from. Seeds loads the files,
 * Mutate changes a copy, and FuzzTagTokenizer returns a text that is expected to be empty. The
 * last test parses the same input from a string and from a file and compares the recorded events.
 * The random generators have fixed seeds, so a failing round can be repeated.
 */
#include "tests/fuzz/TagTokenizerTarget.h"
#include "tests/support/TempHome.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The environment variable takes precedence; without it the path is derived from this source file,
// two levels up and then into "data".
fs::path SeedFolder() {
    const char* data = std::getenv("TARNWICK_TEST_DATA");
    const fs::path root =
        data != nullptr ? fs::path(data) : fs::path(__FILE__).parent_path().parent_path() / "data";
    return root / "fuzz" / "tag-tokenizer";
}

std::vector<std::string> Seeds() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(SeedFolder())) {
        files.push_back(entry.path());
    }
    // A directory is listed in no particular order. Sorting ties each round to the same seed on
    // every run with the same files.
    std::sort(files.begin(), files.end());
    std::vector<std::string> seeds;
    for (const fs::path& file : files) {
        // Binary mode keeps CR and LF exactly as they are in the seed.
        std::ifstream in(file, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        seeds.push_back(content.str());
    }
    return seeds;
}

std::string Escaped(const std::string& input) {
    std::string out;
    for (const char c : input) {
        // As a signed char, a byte above 127 would be negative and its shifted value no valid
        // index. As unsigned, 0xFF gives the digits "FF".
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte > 126) {
            const char* digits = "0123456789ABCDEF";
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// Pieces of syntax the mutations splice in, so that the inputs reach the
// tokenizer's corners rather than only its text runs.
const char* const Tokens[] = {"<", ">",   "\"",       "'",        "=",        "/",   "<?", "</",
                              "-", "-->", "<!--",     "<script>", "</script", "\\",  "\r", "\n",
                              " ", "\f",  "\xFF\xFE", "<a b=",    "'x'",      "\"\n"};

std::string Mutate(std::string input, std::mt19937& random) {
    // A bound of 0 returns 0 and avoids a division by zero; otherwise the result is below the
    // bound.
    const auto pick = [&random](std::size_t bound) {
        return bound == 0 ? 0 : static_cast<std::size_t>(random() % bound);
    };
    const std::size_t steps = 1 + pick(8);
    for (std::size_t step = 0; step < steps; ++step) {
        // The position may equal the size, so pieces can also be added at the end. It is drawn
        // again at each step, because the length changes.
        const std::size_t at = pick(input.size() + 1);
        switch (pick(6)) {
        case 0:
            if (!input.empty()) {
                input[pick(input.size())] = static_cast<char>(random() & 0xFF);
            }
            break;
        // Two of the six choices insert a token, which favours syntax over the other changes.
        case 1:
        case 2:
            input.insert(at, Tokens[pick(std::size(Tokens))]);
            break;
        case 3:
            // The count may run past the end; erase stops there. The same holds for the substr
            // below.
            input.erase(at, pick(16));
            break;
        case 4:
            input.insert(at, input.substr(pick(input.size() + 1), pick(64)));
            break;
        case 5:
            // The position is never beyond the size, so this only cuts the input short.
            input.resize(at);
            break;
        }
    }
    return input;
}

TEST(TagTokenizerFuzz, SeedInputsKeepTheBounds) {
    const std::vector<std::string> seeds = Seeds();
    ASSERT_FALSE(seeds.empty()) << SeedFolder();
    for (const std::string& seed : seeds) {
        EXPECT_EQ(testsupport::FuzzTagTokenizer(seed), "") << Escaped(seed);
    }
}

TEST(TagTokenizerFuzz, MutatedInputsEndAndKeepTheBounds) {
    const std::vector<std::string> seeds = Seeds();
    ASSERT_FALSE(seeds.empty());
    std::mt19937 random(20240601);
    for (int round = 0; round < 4000; ++round) {
        // The rounds go through the seeds in turn, so each seed is mutated again and again with
        // different random numbers.
        const std::string input =
            Mutate(seeds[static_cast<std::size_t>(round) % seeds.size()], random);
        // ASSERT stops at the first bad input, which is printed with its unreadable bytes escaped.
        ASSERT_EQ(testsupport::FuzzTagTokenizer(input), "") << Escaped(input);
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
        // The temporary stream is destroyed at the end of the statement, which writes out and
        // closes the file before a parser opens it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << input;
        for (const auto& mode : testsupport::TagTokenizerModes()) {
            std::string from_string;
            std::string from_file;
            TParseHTML by_string;
            TParseHTML by_file;
            // Both parsers need the same settings, or a difference in the events would say nothing
            // about the sources.
            for (auto* parser : {&by_string, &by_file}) {
                parser->CommandPrefix = mode.prefix;
                parser->SetEnableScripts(mode.scripts);
            }
            // Tracing is attached before parsing starts, so that the first events are recorded
            // too.
            testsupport::TraceTagEvents(by_string, from_string);
            testsupport::TraceTagEvents(by_file, from_file);
            if (mode.whole_script) {
                by_string.ParseScriptString(input);
                by_file.ParseScriptFile(path);
            } else {
                by_string.ParseString(input);
                by_file.ParseFile(path);
            }
            ASSERT_EQ(from_file, from_string) << Escaped(input);
        }
    }
}

} // namespace
