#include "foundation/GlobalOptions.h"
#include "foundation/PathContainment.h"
#include "foundation/TextScan.h"
#include "parsing/StripParser.h"
#include "tests/parsing/StripTestSupport.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::TFoundLink;
using testsupport::TStripSite;

constexpr int PageCount = 30;

std::string PageName(int I) {
    return (I % 3 == 0 ? "sub/p" : "p") + std::to_string(I) + ".html";
}

// A page with every kind of link the rewriter handles, and some it must
// leave alone.
std::string FixturePage(int I) {
    const std::string N = std::to_string(I);
    const std::string Next = std::to_string((I + 1) % PageCount);
    std::string Page = "<html><head><title>Page " + N + "</title>\n";
    if (I % 7 == 0)
        Page += "<base href=\"http://site.test/\">\n";
    Page += "<meta http-equiv=\"refresh\" content=\"30; URL='p" + Next + ".html'\">\n";
    Page += "<link rel=stylesheet href=\"css/site.css\"><link rel=icon href=/favicon.ico>\n";
    Page += "<script src=\"js/s" + N + ".js\"></script>\n";
    Page += "<script>var u = \"page" + N +
            ".html\"; var v = \"a\" + \"b.html\"; "
            "var w = 'http://site.test/img/w" +
            N + ".gif';</script>\n";
    Page += "<style>@import \"css/print.css\"; body{background:url(img/bg" + N + ".png)}</style>\n";
    Page += "</head><body style=\"background:url('img/body.png')\">\n";
    Page += "<a href=\"p" + Next + ".html#s\">next</a> <a href=" + PageName(I / 2) + ">half</a>\n";
    Page += "<a href=\"http://site.test/sub/p3.html\">abs</a> <A "
            "HREF='HTTP://site.test/P4.html'>up</A>\n";
    Page += "<a href=nntp:group>news</a> <a href=\"mailto:x@y.test\">mail</a> "
            "<a href=\"#top\">top</a> <a href=\"javascript:go('p2.html')\">js</a>\n";
    Page += "<a href=\"http://other.test/x" + N +
            ".html\">other</a> "
            "<a href=\"http://..\\..\\evil.html\">evil</a> <img src=\"../../../etc/x.gif\">\n";
    Page += "<a href=\"page.php?id=" + N + "\">query</a> <a href=\"my file.html\">blank</a>\n";
    Page += "<img src=img" + N + ".gif> <img src=\"missing" + N +
            ".png\" alt=x> "
            "<table><td background='bg.jpg'>cell</td></table>\n";
    Page += "<div onclick=\"location='p" + Next + ".html'\">click</div>\n";
    Page += "<applet codebase=\"applets/\" code=\"A" + N + ".class\" width=10></applet>\n";
    Page += "<applet code=B.class></applet>\n";
    Page += "<object data=\"movie.swf\"><param name=\"movie\" value=\"movie" + N +
            ".swf\"><param name=\"quality\" value=\"high\"></object><embed src=clip" + N +
            ".swf>\n";
    Page += "<form action=\"search.php?q=1\" method=get></form><form action=/post.php></form>\n";
    Page += "</body></html>\n";
    return Page;
}

// The owner's answer: a fixed, mixed selection of the files counts as stored.
bool IsStored(const std::string& URL) {
    if (URL.find("missing") != std::string::npos)
        return false;
    unsigned Sum = 0;
    for (char C : URL)
        Sum += static_cast<unsigned char>(C);
    return Sum % 3 != 0;
}

std::set<std::string> URLsOf(const std::vector<TFoundLink>& Found) {
    std::set<std::string> URLs;
    for (const TFoundLink& Link : Found)
        URLs.insert(Link.URL);
    return URLs;
}

class TStoredSite : public TStripSite {
public:
    explicit TStoredSite(TAbstractStripParser& Rewriter) : TStripSite(Rewriter) {
        Rewriter.SetOnTranslateLink([this](TAbstractStripParser*, const std::string& URL,
                                           const std::string&, std::string& LocalName,
                                           bool& IsDownloaded) {
            Translated.push_back(LocalName);
            IsDownloaded = IsStored(URL);
        });
    }
};

TEST(FastStripSiteTest, RewritingAStoredPageAgainChangesNothing) {
    const int32_t Saved = DialProtection.load();
    for (int32_t Level = 0; Level <= 4; ++Level) {
        DialProtection = Level;
        TFastStripParser Rewriter;
        TStoredSite Site(Rewriter);
        for (int I = 0; I < PageCount; ++I) {
            const std::string Original = FixturePage(I);
            const std::string First = Site.Rewrite(Original, PageName(I));
            ASSERT_NE(First, Original);
            const std::string Second = Site.Rewrite(First, PageName(I));
            EXPECT_EQ(Second, First) << "level " << Level << " page " << PageName(I);
            // The stored copy still names every address the original did.
            EXPECT_EQ(URLsOf(Site.Find(First, PageName(I))),
                      URLsOf(Site.Find(Original, PageName(I))))
                << "level " << Level << " page " << PageName(I);
        }
        for (const std::string& Name : Site.Translated)
            EXPECT_TRUE(IsPathInsideFolder(Name, Site.Root)) << Name;
    }
    DialProtection = Saved;
}

TEST(FastStripSiteTest, TotalProtectionDefusesEachLinkOnce) {
    const int32_t Saved = DialProtection.load();
    DialProtection = 4;
    TFastStripParser Rewriter;
    TStoredSite Site(Rewriter);
    const std::string Page = "<a href=\"missing1.html\">a</a><a href=\"missing2.html\">b</a>"
                             "<a href=\"p1.html\">c</a>";
    std::string Stored = Site.Rewrite(Page);
    for (int Run = 0; Run < 3; ++Run)
        Stored = Site.Rewrite(Stored);
    size_t Count = 0;
    for (size_t At = Stored.find("onclick="); At != std::string::npos;
         At = Stored.find("onclick=", At + 1))
        ++Count;
    EXPECT_EQ(Count, 2u) << Stored;
    DialProtection = Saved;
}

TEST(FastStripSiteTest, NoLocalNameOutsideTheSiteFolder) {
    TFastStripParser Rewriter;
    TStoredSite Site(Rewriter);
    for (int I = 0; I < PageCount; ++I) {
        for (const TFoundLink& Link : Site.Find(FixturePage(I), PageName(I))) {
            EXPECT_TRUE(IsPathInsideFolder(Link.LocalName, Site.Root)) << Link.LocalName;
            EXPECT_EQ(Link.URL.find(".."), std::string::npos) << Link.URL;
            EXPECT_TRUE(AsciiStartsText(Link.URL, "http://")) << Link.URL;
        }
    }
}

} // namespace
