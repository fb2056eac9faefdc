#include "foundation/UrlEscape.h"

#include "foundation/EscapeList.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

TEST(UrlEscape, QuoteCharsRoundTripsEveryByte) {
    EXPECT_EQ(QuoteChars("\x01\x02\x03"), "%01%02%03");
    EXPECT_EQ(UnQuoteChars("%01%02%03"), "\x01\x02\x03");
    EXPECT_EQ(QuoteChars("a b#c+d=e%f\xE9/&$"), "a%20b%23c%2Bd%3De%25f\xE9/&$");
    EXPECT_EQ(QuoteFormChars("a b#c+d=e%f\xE9/&$"), "a%20b%23c%2Bd%3De%25f\xE9%2F%26%24");
    std::string All;
    for (int C = 0; C < 256; ++C)
        All += static_cast<char>(C);
    EXPECT_EQ(UnQuoteChars(QuoteChars(All)), All);
    EXPECT_EQ(UnQuoteChars(QuoteFormChars(All)), All);
}

TEST(UrlEscape, UnQuoteCharsEdges) {
    EXPECT_EQ(UnQuoteChars("a+b"), "a+b");
    EXPECT_EQ(UnQuoteChars("%41%6a"), "Aj");
    EXPECT_EQ(UnQuoteChars("%zz!"), " !");
    EXPECT_EQ(UnQuoteChars("50%"), "50%");
    EXPECT_EQ(UnQuoteChars("%"), "%");
    EXPECT_EQ(UnQuoteChars("x%A"), "x\n");
}

TEST(UrlEscape, XMLEncodeCoversAttributeQuotes) {
    EXPECT_EQ(XMLEncode("a&>d"), "a&amp;&gt;d");
    EXPECT_EQ(XMLDecode("a&amp;&gt;d"), "a&>d");
    EXPECT_EQ(XMLEncode("say \"<hi>\" & 'bye'"), "say &quot;&lt;hi&gt;&quot; &amp; 'bye'");
    EXPECT_EQ(XMLDecode("&AMP;&Lt;&gT;&QUOT;&apos;&amp"), "&<>\"&apos;&amp");
    // One pass: an encoded entity comes back as the entity, not its character.
    EXPECT_EQ(XMLDecode("&amp;lt;"), "&lt;");
    std::mt19937 Random(7);
    for (int Round = 0; Round < 2000; ++Round) {
        std::string Text;
        for (int I = static_cast<int>(Random() % 20); I > 0; --I)
            Text += "&<>\"';ampltgquot x"[Random() % 18];
        const std::string Encoded = XMLEncode(Text);
        EXPECT_EQ(Encoded.find('"'), std::string::npos);
        EXPECT_EQ(XMLDecode(Encoded), Text);
    }
}

TEST(UrlEscape, EscapeScriptQuotes) {
    EXPECT_EQ(EscapeScriptQuotes("C:\\a 'b' \"c\""), "C:\\\\a \\'b\\' \\\"c\\\"");
}

TEST(EscapeList, FindsNamesExactlyThenIgnoringCase) {
    TEscapeList List;
    EXPECT_EQ(List.Count(), 100u);
    unsigned char C = 0;
    ASSERT_TRUE(List.FindEscape("&amp;", C));
    EXPECT_EQ(C, '&');
    ASSERT_TRUE(List.FindEscape("AMP", C));
    EXPECT_EQ(C, '&');
    ASSERT_TRUE(List.FindEscape("&Agrave", C));
    EXPECT_EQ(C, 192);
    ASSERT_TRUE(List.FindEscape("agrave;", C));
    EXPECT_EQ(C, 224);
    ASSERT_TRUE(List.FindEscape("AGRAVE", C));
    EXPECT_EQ(C, 224);
    ASSERT_TRUE(List.FindEscape("eTH", C));
    EXPECT_EQ(C, 240);
    EXPECT_FALSE(List.FindEscape("nosuch", C));
    List.AddEscape("&euro;", 128);
    ASSERT_TRUE(List.FindEscape("EURO", C));
    EXPECT_EQ(C, 128);
}

TEST(EscapeList, DecodeEntities) {
    TEscapeList List;
    EXPECT_EQ(List.DecodeEntities("a&amp;b&AMP;c"), "a&b&c");
    EXPECT_EQ(List.DecodeEntities("&Agrave;&agrave;"), "\xC0\xE0");
    EXPECT_EQ(List.DecodeEntities("&unknown; & &#65; x&"), "&unknown; & &#65; x&");
    EXPECT_EQ(List.DecodeEntities("&amp;amp;"), "&amp;");
    EXPECT_EQ(List.DecodeEntities("&x &lt;"), "&x <");
    EXPECT_EQ(List.DecodeEntities(std::string(100000, '&') + ";"), std::string(100000, '&') + ";");
}

} // namespace

namespace {

TEST(UrlEscape, AppendPercentEncodedAddsToWhatIsThere) {
    std::string Out = "a/";
    AppendPercentEncoded(Out, "b c#d%e\x7f\xff", "#%");
    EXPECT_EQ(Out, "a/b%20c%23d%25e\x7f\xff");
    AppendPercentEncoded(Out, "", "#");
    EXPECT_EQ(Out, "a/b%20c%23d%25e\x7f\xff");
    EXPECT_EQ(PercentEncode(std::string("\0x", 2), ""), "%00x");
}

} // namespace
