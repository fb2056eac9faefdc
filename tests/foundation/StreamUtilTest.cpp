#include "foundation/StreamUtil.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

TEST(StreamUtil, ReadsCountsAndWholeStreams) {
    const std::string Text = "The quick brown fox jumped over the lazy god.";
    std::stringstream Stream;
    StringToStream(Stream, Text);
    Stream.seekg(0, std::ios::end);
    EXPECT_EQ(StreamToString(Stream, -1), Text);
    Stream.seekg(0);
    EXPECT_EQ(StreamToString(Stream, 10), Text.substr(0, 10));
    EXPECT_EQ(StreamToString(Stream, 10), Text.substr(10, 10));
    EXPECT_EQ(StreamToString(Stream, 5000), Text.substr(20));
    EXPECT_EQ(StreamToString(Stream, 5000), "");
    EXPECT_EQ(StreamToString(Stream, 0), "");
    // The short read left the stream usable.
    Stream.seekg(4);
    EXPECT_EQ(StreamToString(Stream, 5), "quick");
}

TEST(StreamUtil, KeepsZeroBytes) {
    const std::string Bytes("a\0b\0", 4);
    std::stringstream Stream;
    StringToStream(Stream, Bytes);
    EXPECT_EQ(StreamToString(Stream, -1), Bytes);
}

} // namespace
