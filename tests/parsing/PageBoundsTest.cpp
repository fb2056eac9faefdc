// What a hostile page can make the reader keep is bounded; what lies beyond
// the bounds stays in the page as it was.
#include "parsing/FastHTMLParser.h"
#include "parsing/FastStripParser.h"
#include "tests/parsing/StripTestSupport.h"

#include <gtest/gtest.h>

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

} // namespace
