// What a hostile page can make the reader keep is bounded; what lies beyond
// the bounds stays in the page as it was.
#include "parsing/FastHTMLParser.h"
#include "parsing/FastStripParser.h"
#include "tests/parsing/StripTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using testsupport::TFoundLink;
using testsupport::TStripSite;

std::string Attributes(int Count) {
    std::string Text;
    for (int I = 0; I < Count; ++I)
        Text += " a" + std::to_string(I) + "=\"v\"";
    return Text;
}

std::vector<std::string> URLs(const std::vector<TFoundLink>& Links) {
    std::vector<std::string> Result;
    for (const TFoundLink& Link : Links)
        Result.push_back(Link.URL);
    return Result;
}

TEST(PageBounds, ATagKeepsItsFirstAttributesAndPassesTheRestThrough) {
    const int Max = TFastHTMLParser::MaxTagParams;
    // A link among the first attributes is read; one past the bound is text.
    const std::string Page = "<html><body><img src=\"in.png\"" + Attributes(Max - 1) +
                             " src=\"out.png\"" + Attributes(3 * Max) +
                             " title='a>b'><a href=\"next.html\">n</a></body></html>";
    TFastHTMLParser Parser;
    Parser.ReadHTMLString(Page, TFastHTMLParser::KindPage);
    int Largest = 0;
    for (int I = 0; I < Parser.Tags.Count(); ++I)
        Largest = std::max(Largest, Parser.Tags.Items(I)->ParamCount());
    EXPECT_EQ(Largest, Max);
    std::string Written;
    Parser.WriteHTMLString(Written);
    EXPECT_EQ(Written, Page);

    TFastStripParser Rewriter;
    TStripSite Site(Rewriter);
    EXPECT_EQ(URLs(Site.Find(Page)),
              (std::vector<std::string>{"http://site.test/in.png", "http://site.test/next.html"}));
    Site.Downloaded = {"http://site.test/next.html"};
    const std::string Rewritten = Site.Rewrite(Page);
    EXPECT_NE(Rewritten.find(Attributes(3 * Max) + " title='a>b'>"), std::string::npos);
    EXPECT_NE(Rewritten.find("src=\"out.png\""), std::string::npos);
}

TEST(PageBounds, AnAddressLongerThanTheLinkBoundIsNoLink) {
    const std::string Long(TAbstractStripParser::MaxLinkLength + 1, 'x');
    const std::string Page = "<a href=\"" + Long + "\">long</a><a href=\"" + Long.substr(100) +
                             "\">fits</a><img src=\"i.png\">";
    TFastStripParser Rewriter;
    TStripSite Site(Rewriter);
    EXPECT_EQ(URLs(Site.Find(Page)),
              (std::vector<std::string>{"http://site.test/" + Long.substr(100),
                                        "http://site.test/i.png"}));
    EXPECT_NE(Site.Rewrite(Page).find("<a href=\"" + Long + "\">long</a>"), std::string::npos);
}

std::string Repeated(const std::string& Unit, std::size_t Count) {
    std::string Text;
    for (std::size_t I = 0; I < Count; ++I)
        Text += Unit;
    return Text;
}

// Elements nested deeper than browsers nest are read like any other: every
// link of a page of items left open is found, and the page is written back
// as it was.
TEST(PageBounds, DeepNestingKeepsEveryLink) {
    const std::string Link = "<a href=\"deep.html\">d</a>";
    const char* const Openings[] = {"<div class=\"item\">", "<font size=\"2\">", "<div><li>",
                                    "<table><tr><td>", "<p>a<li>b<td>c<a name=x>"};
    for (const char* Opening : Openings) {
        SCOPED_TRACE(Opening);
        const std::string Page = Repeated(std::string(Opening) + Link, 600);
        TFastStripParser Rewriter;
        TStripSite Site(Rewriter);
        const std::vector<std::string> Found = URLs(Site.Find(Page));
        EXPECT_EQ(std::count(Found.begin(), Found.end(), "http://site.test/deep.html"), 600);
        TFastHTMLParser Parser;
        Parser.ReadHTMLString(Page, TFastHTMLParser::KindPage);
        std::string Written;
        Parser.WriteHTMLString(Written);
        EXPECT_EQ(Written, Page);
    }
}

// What the records of a page cost, as the reader counts it.
int64_t RecordCost(const TFastHTMLParser& Parser) {
    int64_t Cost = 0;
    const auto ListCost = [](const TTagData& Tag) {
        return TFastHTMLParser::TagRecordCost + Tag.ParamCount() * TFastHTMLParser::ParamRecordCost;
    };
    for (const TTagData* Tag : Parser.Tags) {
        Cost += ListCost(*Tag);
        for (const TParamData* P : Tag->Params)
            if (P->SubParams != nullptr)
                Cost += ListCost(*P->SubParams);
    }
    return Cost;
}

// A page of countless tiny records is read up to the record budget: the
// records stay within it, the links before it are found, and the page is
// written back as it was.
TEST(PageBounds, RecordsOfAPageStayWithinItsBudget) {
    const std::size_t Size = 3 << 19;
    struct Case {
        const char* Name;
        std::string Head;
        std::string Unit;
    };
    const Case Cases[] = {
        {"tags", "", "<p>"},
        {"attributes", "", "<a b c d e f g h i j k l m n o p>"},
        {"script strings", "<script>", "'a',"},
        {"event strings", "", "<b onclick=\"'a','a','a','a','a','a'\">"},
        {"style addresses", "<style>", "url(a)"},
        {"elements left open", "", "<table><tr><td>"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::string Page =
            "<a href=\"first.html\">f</a>" + C.Head + Repeated(C.Unit, Size / C.Unit.size());
        TFastHTMLParser Parser;
        Parser.ReadHTMLString(Page, TFastHTMLParser::KindPage);
        const int64_t Budget =
            TFastHTMLParser::RecordBytesPerTextByte * static_cast<int64_t>(Page.size()) +
            TFastHTMLParser::MinRecordBytes;
        const int64_t Cost = RecordCost(Parser);
        EXPECT_LE(Cost, Budget);
        EXPECT_GT(Cost, Budget / 2);
        std::string Written;
        Parser.WriteHTMLString(Written);
        EXPECT_TRUE(Written == Page);

        TFastStripParser Rewriter;
        TStripSite Site(Rewriter);
        const std::vector<std::string> Found = URLs(Site.Find(Page));
        EXPECT_EQ(std::count(Found.begin(), Found.end(), "http://site.test/first.html"), 1);
    }
}

} // namespace
