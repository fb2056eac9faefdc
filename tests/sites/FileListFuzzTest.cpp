/*
 * Feeds file list texts to testsupport::FuzzFileList and treats an empty returned string as a
 * pass. The first test hands over the stored seeds as they are, the second hands over mutations of
 * the same seeds with Pieces spliced in. A failure prints the escaped input, so it can be copied
 * into a test of its own.
 */
#include "tests/fuzz/FileListTarget.h"
#include "tests/support/FuzzInputs.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;

TEST(FileListFuzz, SeedsKeepTheirDestinationsInsideTheSite) {
    const std::vector<std::string> Seeds = testsupport::FuzzSeeds("file-list");
    ASSERT_FALSE(Seeds.empty());
    for (const std::string& Seed : Seeds)
        EXPECT_EQ(testsupport::FuzzFileList(Seed), "") << testsupport::EscapedInput(Seed);
}

// Pieces of the file's syntax and of paths that have climbed out of folders
// before, put into the seeds.
const std::vector<std::string_view> Pieces = {"<file ",
                                              "></file>\r\n",
                                              " destination=\"",
                                              " Destination='",
                                              "\"",
                                              "'",
                                              "=",
                                              " url=\"http://a/",
                                              "../",
                                              "..",
                                              "%2e",
                                              "%2E%2e/",
                                              "\\",
                                              "/",
                                              "/old/site/",
                                              "/etc/passwd",
                                              " status=\"2\"",
                                              " redirectsto=\"",
                                              "\0"sv,
                                              "\r\n",
                                              " nofile=\"true\"",
                                              "%22",
                                              "%"};

// The NUL entry of Pieces needs its sv suffix: built from a plain literal, the view would stop at
// the NUL and be empty.
TEST(FileListFuzz, MutatedListsKeepTheirDestinationsInsideTheSite) {
    const std::vector<std::string> Seeds = testsupport::FuzzSeeds("file-list");
    // An empty seed set would make the modulo below divide by zero.
    ASSERT_FALSE(Seeds.empty());
    // The fixed start value gives the same engine sequence on each run.
    std::mt19937 Random(20240925u);
    for (int Round = 0; Round < 600; ++Round) {
        // The rounds take the seeds in turn: with 5 seeds, round 7 mutates seed 2.
        const std::string Input = testsupport::MutateInput(
            Seeds[static_cast<size_t>(Round) % Seeds.size()], Pieces, 128, 32, Random);
        ASSERT_EQ(testsupport::FuzzFileList(Input), "")
            << "round " << Round << ": " << testsupport::EscapedInput(Input);
    }
}

} // namespace
