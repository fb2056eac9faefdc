/*
 * Runs the stored seeds through the fuzz target, where an empty result means success.
 */
#include "tests/fuzz/SitesFileTarget.h"
#include "tests/support/FuzzInputs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SitesFileFuzz, SeedsSaveBackToTheTreeTheyRead) {
    const std::vector<std::string> Seeds = testsupport::FuzzSeeds("sites-file");
    // Without seeds the loop would pass untested.
    ASSERT_FALSE(Seeds.empty());
    for (const std::string& Seed : Seeds)
        EXPECT_EQ(testsupport::FuzzSitesFile(Seed), "") << testsupport::EscapedInput(Seed);
}

} // namespace
