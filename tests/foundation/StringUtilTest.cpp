/*
 * Tables of inputs and expected results pin down the string helpers: escaping, splitting,
 * replacing, number conversion and shortening. The helpers that walk through a text share a
 * position with their caller, who passes it back in for the next piece and stops once it becomes
 * npos. Most cases sit at the edges, such as empty input, a separator at the end or a number just
 * outside 32 bits.
 */
#include "foundation/StringUtil.h"

#include "foundation/Exception.h"
#include "platform/ByteText.h"

#include <climits>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// npos serves both as "not found" from CharPos and as "nothing left" in the positions of the token
// functions.
constexpr std::size_t End = std::string::npos;

TEST(StringUtil, EscapeTable) {
    // EscapeString leaves the single quote alone, while EscapeQuotes puts a backslash before both
    // kinds of quote.
    EXPECT_EQ(EscapeString("a>b<c\nd\re\"f\\g'h"), "a\\Gb\\Lc\\Nd\\Re\\Qf\\\\g'h");
    EXPECT_EQ(EscapeQuotes("say \"it's\" \\ ok"), "say \\\"it\\'s\\\" \\\\ ok");
    // A backslash at the very end stays, one before an unknown letter is dropped, and the letter
    // codes are read in lower case too.
    const std::vector<std::pair<std::string, std::string>> DeEscapes = {
        {"", ""},
        {"\\", "\\"},
        {"\\\\", "\\"},
        {"\\x", "x"},
        {"a\\", "a\\"},
        {"\\g\\G", ">>"},
        {"\\l\\n\\r\\q", "<\n\r\""},
    };
    for (const auto& [In, Out] : DeEscapes) {
        EXPECT_EQ(DeEscapeString(In), Out) << In;
    }
}

TEST(StringUtil, EveryByteSurvivesTheEscapeInEitherLetterCase) {
    for (int C = 0; C < 256; ++C) {
        const std::string Text(1, static_cast<char>(C));
        const std::string Escaped = EscapeString(Text);
        EXPECT_EQ(DeEscapeString(Escaped), Text) << C;
        EXPECT_EQ(Escaped.find_first_of("<>\"\r\n"), std::string::npos) << C;
        // The text is lower-cased first, because lowering the escaped form also lowers its
        // letters. What matters is that a code survives: '<' becomes \L, then \l, and still reads
        // back as '<'.
        const std::string Lower = platform::AsciiLowerCase(Text);
        EXPECT_EQ(DeEscapeString(platform::AsciiLowerCase(EscapeString(Lower))), Lower) << C;
    }
}

TEST(StringUtil, CharPos) {
    EXPECT_EQ(CharPos('a', ""), End);
    EXPECT_EQ(CharPos('a', nullptr), End);
    EXPECT_EQ(CharPos('\0', "abc"), End);
    EXPECT_EQ(CharPos('c', "abcc"), 2u);
}

TEST(StringUtil, Tokens) {
    std::size_t Pos = 0;
    // The position moves past the separator. After "bc" it is 5, the length of the text, which
    // still yields the empty token behind the last comma; only then does it become npos.
    EXPECT_EQ(GetNextToken("a,bc,", ',', Pos), "a");
    EXPECT_EQ(Pos, 2u);
    EXPECT_EQ(GetNextToken("a,bc,", ',', Pos), "bc");
    EXPECT_EQ(Pos, 5u);
    EXPECT_EQ(GetNextToken("a,bc,", ',', Pos), "");
    EXPECT_EQ(Pos, End);
    EXPECT_EQ(GetNextToken("a,bc,", ',', Pos), "");
    EXPECT_EQ(Pos, End);
    Pos = 2;
    EXPECT_EQ(GetNextToken("a,bc", ',', Pos), "bc");
    EXPECT_EQ(Pos, End);
}

TEST(StringUtil, ExtractStringSegment) {
    struct Case {
        std::string S;
        std::size_t Pos;
        bool Trim;
        std::string Expected;
        std::size_t ExpectedPos;
    };
    // Unlike GetNextToken, this leaves the position on the separator, so the caller has to step
    // over it: "hello;goodbye" from 0 stops at 5, and the next call starts at 6. For "a;;b" from 2
    // the position already stands on a ';', so the segment is empty and the position stays.
    const std::vector<Case> Cases = {
        {"hello;goodbye", 0, false, "hello", 5},
        {"hello;goodbye", 6, false, "goodbye", End},
        {" hello ; goodbye  ", 0, true, "hello", 7},
        {" hello ; goodbye  ", 8, true, "goodbye", End},
        {"testing;", 8, false, "", End},
        {"testing;", 8, true, "", End},
        {"testing;", End, true, "", End},
        {"a;;b", 2, true, "", 2},
        {"   ", 0, true, "", End},
    };
    for (const Case& C : Cases) {
        std::size_t Pos = C.Pos;
        EXPECT_EQ(ExtractStringSegment(C.S, Pos, ';', C.Trim), C.Expected) << C.S << "@" << C.Pos;
        EXPECT_EQ(Pos, C.ExpectedPos) << C.S << "@" << C.Pos;
    }
}

TEST(StringUtil, SplitString) {
    using Items = std::vector<std::string>;
    EXPECT_EQ(SplitString("test", ';', false), Items{"test"});
    // A separator at the end produces a last empty item, and an empty text produces one empty
    // item, not an empty list.
    EXPECT_EQ(SplitString("test ;b;", ';', true), (Items{"test", "b", ""}));
    EXPECT_EQ(SplitString("test ;b;", ';', false), (Items{"test ", "b", ""}));
    EXPECT_EQ(SplitString("", ';', false), Items{""});
    EXPECT_EQ(SplitString(";", ';', true), (Items{"", ""}));
}

TEST(StringUtil, ReplaceString) {
    EXPECT_EQ(ReplaceString("ABC123DEF123GHI", "123", "45678"), "ABC45678DEF45678GHI");
    // The search ignores letter case, and an empty search text changes nothing.
    EXPECT_EQ(ReplaceString("x ABC x", "abc", "-"), "x - x");
    EXPECT_EQ(ReplaceString("abc", "", "z"), "abc");
    // A new text holding the old one ends, and is not replaced again.
    EXPECT_EQ(ReplaceString("a-A", "a", "aa"), "aa-aa");
    EXPECT_EQ(ReplaceString("path/", "/", "//"), "path//");
    // Matches are taken from the left without overlap: the first two letters become "b" and the
    // third is left over.
    EXPECT_EQ(ReplaceString("aaa", "aa", "b"), "ba");
}

TEST(StringUtil, AddThousandSeparators) {
    // The sign is not a digit for the grouping: "-123" gets no comma, although it is four
    // characters long.
    const std::vector<std::pair<std::string, std::string>> Cases = {
        {"1234567", "1,234,567"}, {"123", "123"},        {"1000", "1,000"}, {"-1234", "-1,234"},
        {"-123", "-123"},         {"123456", "123,456"}, {"", ""},          {"-", "-"},
    };
    for (const auto& [In, Out] : Cases) {
        EXPECT_EQ(AddThousandSeparators(In), Out) << In;
    }
}

TEST(StringUtil, IntegerConversionNeverOverflows) {
    // Hexadecimal numbers may fill all 32 bits, so $FFFFFFFF is -1, but $100000000 needs a 33rd
    // bit and gives 0. Leading blanks are accepted and trailing ones are not.
    const std::vector<std::pair<std::string, int32_t>> Cases = {
        {"12", 12},
        {"-12", -12},
        {"+7", 7},
        {"  42", 42},
        {" 6", 6},
        {"$1F", 31},
        {"$ff", 255},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", 0},
        {"-2147483649", 0},
        {"99999999999999999999999", 0},
        {"$100000000", 0},
        {"12a", 0},
        {"42 ", 0},
        {"", 0},
        {"-", 0},
        {"$", 0},
        {"1.5", 0},
    };
    for (const auto& [In, Out] : Cases) {
        EXPECT_EQ(SafeStrToInt(In), Out) << In;
    }
    // StrToInt raises on text that SafeStrToInt would turn into 0.
    EXPECT_EQ(StrToInt("-5"), -5);
    EXPECT_THAT([] { StrToInt("x1"); }, testing::ThrowsMessage<EConvertError>(
                                            testing::StrEq("'x1' is not a valid integer value")));
}

TEST(StringUtil, HexDigits) {
    EXPECT_EQ(HexToInt("2f", -1), 47);
    EXPECT_EQ(HexToInt("2F", -1), 47);
    // The second argument is returned for a character that is not a hex digit; an empty text is
    // not such a case and gives 0.
    EXPECT_EQ(HexToInt("2g", -1), -1);
    EXPECT_EQ(HexToInt("", -1), 0);
    EXPECT_EQ(HexToInt("FFFFFFFF", 0), -1);
    // More than eight digits are accepted, and only the last eight, the low 32 bits, remain.
    EXPECT_EQ(HexToInt("123456789ABCDEF0", 0), static_cast<int32_t>(0x9ABCDEF0u));
    EXPECT_EQ(HexByte(255), "FF");
    EXPECT_EQ(HexByte(10), "0A");
    EXPECT_EQ(HexByte(47), "2F");
    // Only the low eight bits are shown, so -1 gives "FF"; HexNibble likewise keeps four bits, and
    // 26 & 15 is 10, the digit 'A'.
    EXPECT_EQ(HexByte(0x1234), "34");
    EXPECT_EQ(HexByte(-1), "FF");
    EXPECT_EQ(HexNibble(26), 'A');
}

TEST(StringUtil, ALongTextIsShownByItsStartAndEnd) {
    const std::string Long = "http://site.test/" + std::string(3000, 'x') + "/end.html";
    const std::string Shown = ShortenedText(Long, 100);
    // The limit includes the three dots, which leaves 97 bytes to divide between the start and the
    // end. When a cut would split a multibyte character, the result comes out shorter than the
    // limit.
    EXPECT_EQ(Shown.size(), 100u);
    EXPECT_TRUE(Shown.starts_with("http://site.test/xxx"));
    EXPECT_TRUE(Shown.ends_with("xxx/end.html"));
    EXPECT_NE(Shown.find("x...x"), std::string::npos);
    EXPECT_EQ(ShortenedText("short", 100), "short");
    // A character of several bytes is kept whole or left out whole.
    EXPECT_EQ(ShortenedText(std::string(48, 'a') + "\xC3\xA9" + std::string(200, 'b'), 100),
              std::string(48, 'a') + "..." + std::string(48, 'b'));
    // In a line, only the words too long are shortened.
    const std::string Line = "Done: 3 " + Long + " Success";
    const std::string Logged = ShortenLongWords(Line, 100);
    EXPECT_EQ(Logged, "Done: 3 " + ShortenedText(Long, 100) + " Success");
    // Double spaces and tabs between words are kept as they are.
    EXPECT_EQ(ShortenLongWords("Done: 3  a\tb", 100), "Done: 3  a\tb");
}

TEST(StringUtil, OneLiners) {
    // The control character 01 goes with the white space, but 7F stays. The literal is split so
    // that the 'd' is not read as part of the hex escape.
    EXPECT_EQ(RemoveWhiteSpace(" a\tb\r\n c\x01"
                               "d\x7f"),
              "abcd\x7f");
    EXPECT_EQ(MaxInteger(-3, 2), 2);
}

} // namespace
