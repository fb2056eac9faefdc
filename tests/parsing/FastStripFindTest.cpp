#include "parsing/StripParser.h"
#include "tests/parsing/StripTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testsupport::TFoundLink;
using testsupport::TStripSite;

constexpr uint8_t NoParse = TLinkFlag::NoParse;

struct TFindCase {
    std::string Input;
    std::vector<TFoundLink> Expected;
};

TEST(FastStripFindTest, NavigationAndFlags) {
    const std::vector<TFindCase> Cases = {
        {R"(<a href="a.html">)", {{"http://site.test/a.html", "a.html", true, 0}}},
        {R"(<link rel=stylesheet href="s.css">)", {{"http://site.test/s.css", "s.css", false, 0}}},
        {R"(<frame src="f.html">)", {{"http://site.test/f.html", "f.html", false, 0}}},
        {R"(<script src="j.js"></script>)", {{"http://site.test/j.js", "j.js", false, 0}}},
        {R"(<img src="i.gif">)", {{"http://site.test/i.gif", "i.gif", false, NoParse}}},
        {R"(<td background="b.gif">)", {{"http://site.test/b.gif", "b.gif", false, NoParse}}},
        {R"(<script>x = "s.html";</script>)",
         {{"http://site.test/s.html", "s.html", false, NoParse}}},
        {R"~(<p style="background:url(u.png)">)~",
         {{"http://site.test/u.png", "u.png", false, NoParse}}},
        {R"(<meta http-equiv="refresh" content="0; url=r.html">)",
         {{"http://site.test/r.html", "r.html", true, 0}}},
        {R"(<form action="f.php">)", {{"http://site.test/f.php", "f.php", false, NoParse}}},
        {R"(<applet codebase="sub/" code="c.class">)",
         {{"http://site.test/sub/c.class", "sub/c.class", false, 0}}},
        {R"(<embed src="e.swf"><param name="movie" value="m">)",
         {{"http://site.test/e.swf", "e.swf", false, NoParse},
          {"http://site.test/m", "m", false, NoParse}}},
        {R"(<param name="quality" value="high">)", {}},
        {R"(<a href="http://..\..\x">)", {}},
        {R"(<a href="http://site.test/../../x">)", {{"http://site.test/x", "x", true, 0}}},
    };
    for (const TFindCase& C : Cases) {
        TFastStripParser Rewriter;
        TStripSite Site(Rewriter);
        std::vector<TFoundLink> Expected = C.Expected;
        for (TFoundLink& Link : Expected)
            Link.LocalName = Site.Root + Link.LocalName;
        EXPECT_EQ(Site.Find(C.Input), Expected) << C.Input;
    }
}

TEST(FastStripFindTest, BaseHrefAppliesToLaterPasses) {
    TFastStripParser Rewriter;
    TStripSite Site(Rewriter);
    const auto Found =
        Site.Find(R"(<script>x = "s.html";</script><base href="http://site.test/dir/">)"
                  R"(<img src="i.gif"><form action="f.php">)");
    std::vector<std::string> URLs;
    for (const TFoundLink& Link : Found)
        URLs.push_back(Link.URL);
    EXPECT_EQ(URLs, (std::vector<std::string>{"http://site.test/s.html", "http://site.test/dir/",
                                              "http://site.test/dir/i.gif",
                                              "http://site.test/dir/f.php"}));
}

TEST(FastStripFindTest, TranslateURLWithoutDocument) {
    TFastStripParser Rewriter;
    TStripSite Site(Rewriter);
    Site.Find("");
    std::string NewURL;
    bool Downloaded = true;
    Site.Found.clear();
    EXPECT_TRUE(Rewriter.TranslateURL("x.html#a", "", TAbstractStripParser::KindPage,
                                      TLinkFlag::RootFile, NewURL, Downloaded));
    EXPECT_FALSE(Downloaded);
    ASSERT_EQ(Site.Found.size(), 1u);
    EXPECT_EQ(Site.Found[0], (TFoundLink{"http://site.test/x.html", Site.Root + "x.html", false,
                                         TLinkFlag::RootFile | NoParse}));
    EXPECT_FALSE(Rewriter.TranslateURL("javascript:go()", "", 0, 0, NewURL, Downloaded));
    EXPECT_EQ(NewURL, "javascript:go()");
}

struct TMarkerCase {
    std::string Input;
    std::string Expected;
};

TEST(FastStripFindTest, RemoveMarkers) {
    const std::vector<TMarkerCase> Cases = {
        {R"(<img src=test siteloomwas="http://site.test/link" param=value>)",
         R"(<img src="http://site.test/link" param=value>)"},
        {"<tag siteloomattrwas=attr siteloomlinkwas='value'>", "<tag attr='value' >"},
        {"<tag siteloomattrwas=attr onclick='Dial Protect' siteloomlinkwas='value'>",
         "<tag attr='value' >"},
        {"<tag siteloomlinkwas=value>", "<tag >"},
        {R"(<tag img=value siteloomlinkwas="link"><tag>)", R"(<tag img="link" ><tag>)"},
        {"<td background=a.jpeg siteloomnew>", "<td >"},
        {R"~(<a onclick="go()">)~", R"~(<a onclick="go()">)~"},
        {R"(<a HREF="x" SiteLoomWas="y">)", R"(<a HREF="y" >)"},
    };
    for (const TMarkerCase& C : Cases) {
        TFastStripParser Rewriter;
        Rewriter.Parser().ReadHTMLString(C.Input, TFastHTMLParser::KindPage);
        Rewriter.RunRemoveMarkers();
        Rewriter.RemoveDialProtect();
        std::string Out;
        Rewriter.Parser().WriteHTMLString(Out);
        EXPECT_EQ(Out, C.Expected) << C.Input;
    }
}

TEST(FastStripFindTest, StoredPageReportsItsFormerAddresses) {
    TFastStripParser Rewriter;
    TStripSite Site(Rewriter);
    Site.Downloaded = {"http://site.test/link"};
    EXPECT_EQ(Site.Rewrite(R"(<img src=test siteloomwas="http://site.test/link" param=value>)"),
              R"(<img src="link"  siteloomwas="http://site.test/link" param=value>)");
    const auto Found = Site.Find(R"(<img src="link"  siteloomwas="http://site.test/x" >)");
    ASSERT_EQ(Found.size(), 1u);
    EXPECT_EQ(Found[0].URL, "http://site.test/x");
}

} // namespace
