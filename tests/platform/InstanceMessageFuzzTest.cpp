/*
 * Replays the instance-message fuzz seeds as an ordinary test: an empty seed list fails it, and so
 * does a seed for which the target returns any text.
 */
#include "tests/fuzz/InstanceMessageTarget.h"
#include "tests/support/FuzzInputs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(InstanceMessageFuzz, SeedsTakeAtMostTheParametersAStartHandsOver) {
    const std::vector<std::string> Seeds = testsupport::FuzzSeeds("instance-message");
    ASSERT_FALSE(Seeds.empty());
    for (const std::string& Seed : Seeds)
        EXPECT_EQ(testsupport::FuzzInstanceMessage(Seed), "") << testsupport::EscapedInput(Seed);
}

} // namespace
