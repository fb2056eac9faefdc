/*
 * Writes values as tag attributes in double-quoted, single-quoted and bare form and reads them
 * back through a real tag parser. A table pins the exact text of the three forms, and a second
 * test sends the bytes 1 to 255 through them. ReadBack is the shared way back: it wraps the
 * written text in a tag, parses it and lets StoredValue undo the form.
 */
#include "sites/StoredValue.h"

#include "foundation/TagTokenizer.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// The value of attribute "v" after Text has been read as a tag.
std::string ReadBack(const std::string& Text) {
    TParseHTML Parser;
    Parser.SetFreeTags(true);
    // Tells a missing attribute apart from one whose value is empty.
    std::string Value = "(none)";
    Parser.OnTagDone = [&](TCustomParseHTML*, TTag* Tag) {
        if (const TAttr* Attr = Tag->FindAttr("v"))
            Value = StoredValue(*Attr);
    };
    Parser.ParseString("<t" + Text + " next=1></t>");
    return Value;
}

TEST(StoredValue, PlainValuesKeepTheirFormAndHostileOnesAreEscaped) {
    const struct {
        const char* Value;
        const char* Double;
        const char* Single;
        const char* Bare;
    } Cases[] = {
        {"plain", " v=\"plain\"", " v='plain'", " v=plain"},
        {"a <b> & c", " v=\"a <b> & c\"", " v='a <b> & c'", " v=\"a <b> & c\""},
        {"", " v=\"\"", " v=''", " v=\"\""},
        {"it's", " v=\"it's\"", " v=\"it's\"", " v=\"it's\""},
        {"say \"hi\"", " v=\"say \\Qhi\\Q\"", " v='say \"hi\"'", " v=\"say \\Qhi\\Q\""},
        {"c:\\dir\\", " v=\"c:\\\\dir\\\\\"", " v='c:\\dir\\'", " v=c:\\dir\\"},
        {"two\r\nlines", " v=\"two\\R\\Nlines\"", " v='two\r\nlines'", " v=\"two\\R\\Nlines\""},
        {"a>b", " v=\"a>b\"", " v='a>b'", " v=\"a>b\""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Value);
        std::string Double;
        std::string Single;
        std::string Bare;
        AppendQuotedValue(Double, "v", Case.Value);
        // The quote passed is a wish: it's holds a single quote, so the table expects it in double
        // quotes here.
        AppendQuotedValue(Single, "v", Case.Value, '\'');
        AppendBareValue(Bare, "v", Case.Value);
        EXPECT_EQ(Double, Case.Double);
        EXPECT_EQ(Single, Case.Single);
        EXPECT_EQ(Bare, Case.Bare);
        EXPECT_EQ(ReadBack(Double), Case.Value);
        EXPECT_EQ(ReadBack(Single), Case.Value);
        EXPECT_EQ(ReadBack(Bare), Case.Value);
    }
}

TEST(StoredValue, EveryByteReadsBack) {
    std::string All;
    for (int Byte = 1; Byte < 256; ++Byte)
        All += static_cast<char>(Byte);
    for (const char Quote : {'"', '\''}) {
        std::string Text;
        AppendQuotedValue(Text, "v", All, Quote);
        EXPECT_EQ(ReadBack(Text), All);
    }
    std::string Bare;
    AppendBareValue(Bare, "v", All);
    EXPECT_EQ(ReadBack(Bare), All);
}

} // namespace
