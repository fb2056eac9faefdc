#include "platform/ReadFile.h"
#include "tests/support/TempHome.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

// A file is read into a string of its size: grown piece by piece it would
// take up to twice that.
TEST(ReadFile, AFileTakesItsSize) {
    const std::string Name = testsupport::MakeTempFolder("read") + "/big.bin";
    std::string Bytes;
    for (int I = 0; Bytes.size() < (size_t{3} << 20); ++I)
        Bytes += std::string("\0byte ", 6) + std::to_string(I);
    std::ofstream(Name, std::ios::binary) << Bytes;
    const std::optional<std::string> Read = platform::ReadFileBytes(Name);
    ASSERT_TRUE(Read.has_value());
    EXPECT_EQ(*Read, Bytes);
    EXPECT_LT(Read->capacity(), Bytes.size() + Bytes.size() / 16);
    EXPECT_FALSE(platform::ReadFileBytes(Name + ".missing").has_value());
}

} // namespace
