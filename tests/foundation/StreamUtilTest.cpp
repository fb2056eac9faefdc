#include "foundation/StreamUtil.h"

#include <gtest/gtest.h>
#include <sstream>
#include <streambuf>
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

// A stream that can only be read forward, as a pipe.
class TForwardOnly : public std::streambuf {
public:
    explicit TForwardOnly(std::string Text) : FText(std::move(Text)) {
        setg(FText.data(), FText.data(), FText.data() + FText.size());
    }

protected:
    pos_type seekoff(off_type, std::ios::seekdir, std::ios::openmode) override {
        return pos_type(off_type(-1));
    }

private:
    std::string FText;
};

// A whole stream is read into a string of its size: grown piece by piece it
// would take up to twice that.
TEST(StreamUtil, AWholeStreamTakesItsSize) {
    std::string Text;
    for (int I = 0; Text.size() < (size_t{3} << 20); ++I)
        Text += "line " + std::to_string(I) + "\n";
    std::stringstream Stream(Text);
    Stream.seekg(7);
    StreamToString(Stream, 5); // reads from the position
    const std::string Whole = StreamToString(Stream, -1);
    EXPECT_EQ(Whole, Text);
    EXPECT_LT(Whole.capacity(), Text.size() + Text.size() / 16);
    Stream.seekg(100);
    EXPECT_EQ(StreamToString(Stream, 1000), Text.substr(100, 1000));

    TForwardOnly Pipe(Text);
    std::istream FromPipe(&Pipe);
    EXPECT_EQ(StreamToString(FromPipe, 20), Text.substr(0, 20));
    EXPECT_EQ(StreamToString(FromPipe, 1 << 30), Text.substr(20));
}

} // namespace
