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

// Elements nested beyond the depth browsers stop at are text: their tags are
// not recorded and their links not read, and the page is written back as it
// was. Pages whose tags only look deep (void elements, end tags left out,
// stray end tags) keep every link.
TEST(PageBounds, NestingBeyondTheBrowsersDepthIsReadAsText) {
    const std::size_t Max = TTagNesting::MaxDepth;
    const std::string Link = "<a href=\"deep.html\">d</a>";
    struct Case {
        const char* Name;
        std::string Page;
        bool Found; // the link after the run of tags is read
    };
    const Case Cases[] = {
        {"divs left open", Repeated("<div>", Max + 10) + Link, false},
        {"divs within the depth", Repeated("<div>", Max - 10) + Link, true},
        {"divs closed", Repeated("<div><b>x</b></div>", 3 * Max) + Link, true},
        {"void elements", Repeated("<img src=\"i.png\"><br><input>", Max) + Link, true},
        {"paragraphs and items left open", Repeated("<p>a<li>b<td>c<a name=x>", Max) + Link, true},
        {"end tags left out inside", Repeated("<div><span>x</div>", 2 * Max) + Link, true},
        {"stray end tags", Repeated("</div>", Max) + Repeated("<div>", Max - 10) + Link, true},
        {"a script section", Repeated("<div>", Max - 1) + "<script>var a;</script>" + Link, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TFastStripParser Rewriter;
        TStripSite Site(Rewriter);
        const std::vector<std::string> Found = URLs(Site.Find(C.Page));
        EXPECT_EQ(std::count(Found.begin(), Found.end(), "http://site.test/deep.html"),
                  C.Found ? 1 : 0);
        TFastHTMLParser Parser;
        Parser.ReadHTMLString(C.Page, TFastHTMLParser::KindPage);
        std::string Written;
        Parser.WriteHTMLString(Written);
        EXPECT_EQ(Written, C.Page);
    }
    // What lies deeper costs no record.
    TFastHTMLParser Parser;
    Parser.ReadHTMLString(Repeated("<div>", 20 * Max), TFastHTMLParser::KindPage);
    EXPECT_EQ(Parser.Tags.Count(), static_cast<int>(Max));
}

} // namespace
