/*
 * Fixes the byte rules of the text helpers: which bytes count as blank, what trimming removes, and
 * that case folding and searching treat only ASCII letters as having case. Bytes of UTF-8
 * characters must pass through unchanged.
 */
#include "platform/ByteText.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

TEST(ByteText, BlankOrControlIsEveryByteUpToTheSpace) {
    for (int Code = 0; Code < 256; ++Code) {
        // Where char is signed, codes from 128 up become negative here, and a plain comparison
        // with the space would wrongly take them for blanks.
        const char C = static_cast<char>(Code);
        EXPECT_EQ(platform::IsBlankOrControl(C), Code <= 32) << Code;
        EXPECT_EQ(platform::IsSpaceOrTab(C), Code == ' ' || Code == '\t') << Code;
    }
}

TEST(ByteText, TrimsDropOnlyTheirBytesAtBothEnds) {
    struct Case {
        std::string_view Text, BlankOrControl, SpaceOrTab;
    };
    const Case Cases[] = {
        {"", "", ""},
        {" \t\r\n", "", "\r\n"},
        {"\r\n a b \t", "a b", "\r\n a b"},
        {"\0x\x1f"sv, "x", "\0x\x1f"sv},
        {"\t\xC3\xA9 ", "\xC3\xA9", "\xC3\xA9"},
        {"\x7f", "\x7f", "\x7f"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(platform::TrimBlankOrControl(C.Text), C.BlankOrControl);
        EXPECT_EQ(platform::TrimSpaceOrTab(C.Text), C.SpaceOrTab);
    }
}

TEST(ByteText, CaseFoldingTouchesOnlyAsciiLetters) {
    EXPECT_EQ(platform::AsciiUpperCase("ab-z\xC3\xA9@[`{"), "AB-Z\xC3\xA9@[`{");
    EXPECT_EQ(platform::AsciiLowerCase("AB-Z\xC3\x89@[`{"), "ab-z\xC3\x89@[`{");
    EXPECT_TRUE(platform::AsciiSameText("Content-Type", "content-TYPE"));
    EXPECT_FALSE(platform::AsciiSameText("\xC3\xA9", "\xC3\x89"));
    EXPECT_FALSE(platform::AsciiSameText("ab", "abc"));
    EXPECT_EQ(platform::AsciiFindText("xxHrEf=", "href"), 2u);
    EXPECT_EQ(platform::AsciiFindText("href href", "HREF", 1), 5u);
    EXPECT_EQ(platform::AsciiFindText("abc", "d"), std::string::npos);
    // An empty search text is found at the start position as long as that is not past the end: 3
    // works for three bytes, 4 does not.
    EXPECT_EQ(platform::AsciiFindText("abc", "", 3), 3u);
    EXPECT_EQ(platform::AsciiFindText("abc", "a", 4), std::string::npos);
}

} // namespace
