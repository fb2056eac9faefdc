/*
 * Runs each stored segments-file seed through the fuzz target as a plain test; an empty string
 * back means that the seed passed.
 */
#include "tests/fuzz/SegmentsFileTarget.h"
#include "tests/support/FuzzInputs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SegmentsFileFuzz, SeedsReadBackIntoRangesThatNewPartsCanFollow) {
    const std::vector<std::string> Seeds = testsupport::FuzzSeeds("segments-file");
    ASSERT_FALSE(Seeds.empty());
    for (const std::string& Seed : Seeds)
        EXPECT_EQ(testsupport::FuzzSegmentsFile(Seed), "") << testsupport::EscapedInput(Seed);
}

} // namespace
