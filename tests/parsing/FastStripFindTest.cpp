/*
 * Feeds small pages to the parser and compares the links it reports, each with its full address,
 * local name, navigation mark and flags. Site.Find runs one page through the parser attached to
 * the site and gathers the results in Site.Found, which direct TranslateURL calls fill too. The
 * parser keeps the base address, the page's folder and the local root between calls, so most tests
 * build a new parser for each input, while the test of repeated addresses reuses one on purpose.
 * The marker tests check the reverse direction, where attributes left by an earlier run give back
 * the address they replaced.
 */
#include "parsing/FastStripParser.h"
#include "tests/parsing/StripTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using testsupport::TFoundLink;
using testsupport::TStripSite;

constexpr uint8_t NoParse = TLinkFlag::NoParse;
// Every name a script holds is a guess; its pages are read for links, its
// other names only when their answer is a page.
constexpr uint8_t ScriptPage = TLinkFlag::Guess;
constexpr uint8_t ScriptNoParse = NoParse | TLinkFlag::ReadIfPage | TLinkFlag::Guess;

// Expected holds local names relative to the site folder. The folder is known only once a
// TStripSite exists, so the test puts Site.Root in front before comparing.
struct TFindCase {
    std::string Input;
    std::vector<TFoundLink> Expected;
};

// The third field is true for the plain anchor and the refresh target, and false for what a page
// loads or submits to. Flags of 0 mean the file is itself read for links, as with frames, scripts,
// style sheets and applet classes; pictures, embeds and forms carry NoParse. The codebase case
// joins two attributes into one link: "sub/" and "c.class" give sub/c.class.
TEST(FastStripFindTest, NavigationAndFlags) {
    const std::vector<TFindCase> Cases = {
        {R"(<a href="a.html">)", {{"http://site.test/a.html", "a.html", true, 0}}},
        {R"(<link rel=stylesheet href="s.css">)", {{"http://site.test/s.css", "s.css", false, 0}}},
        {R"(<frame src="f.html">)", {{"http://site.test/f.html", "f.html", false, 0}}},
        {R"(<script src="j.js"></script>)", {{"http://site.test/j.js", "j.js", false, 0}}},
        {R"(<img src="i.gif">)", {{"http://site.test/i.gif", "i.gif", false, NoParse}}},
        {R"(<td background="b.gif">)", {{"http://site.test/b.gif", "b.gif", false, NoParse}}},
        // A page a script names is read for links; other files it names are
        // read only when they answer with a page.
        {R"(<script>x = "s.html"; y = "t.HTM"; z = "i.png";</script>)",
         {{"http://site.test/s.html", "s.html", false, ScriptPage},
          {"http://site.test/t.HTM", "t.HTM", false, ScriptPage},
          {"http://site.test/i.png", "i.png", false, ScriptNoParse}}},
        {R"~(<p style="background:url(u.png)">)~",
         {{"http://site.test/u.png", "u.png", false, NoParse}}},
        {R"~(<style>@import "i.CSS"; p { background: url(u.png) }</style>)~",
         {{"http://site.test/i.CSS", "i.CSS", false, 0},
          {"http://site.test/u.png", "u.png", false, NoParse}}},
        {R"(<meta http-equiv="refresh" content="0; url=r.html">)",
         {{"http://site.test/r.html", "r.html", true, 0}}},
        {R"(<form action="f.php">)", {{"http://site.test/f.php", "f.php", false, NoParse}}},
        {R"(<applet codebase="sub/" code="c.class">)",
         {{"http://site.test/sub/c.class", "sub/c.class", false, 0}}},
        {R"(<embed src="e.swf"><param name="movie" value="m">)",
         {{"http://site.test/e.swf", "e.swf", false, NoParse},
          {"http://site.test/m", "m", false, NoParse}}},
        {R"(<param name="quality" value="high">)", {}},
        // An empty reference is the page itself: nothing to fetch.
        {R"(<a href="">x</a><a href=" "><form action=""><img src="">)", {}},
        {R"(<a href="http://..\..\x">)", {}},
        {R"(<a href="http://site.test/../../x">)", {{"http://site.test/x", "x", true, 0}}},
    };
    // A new parser and site for each case keep a base address or folder of one input from changing
    // how the next resolves.
    for (const TFindCase& C : Cases) {
        TFastStripParser Rewriter;
        TStripSite Site(Rewriter);
        // Cases is const, so the root is added to a copy.
        std::vector<TFoundLink> Expected = C.Expected;
        for (TFoundLink& Link : Expected)
            Link.LocalName = Site.Root + Link.LocalName;
        EXPECT_EQ(Site.Find(C.Input), Expected) << C.Input;
    }
}

// The script string stands before the base element and resolves against the page's own address,
// giving s.html at the top. The image and the form come after it and resolve against dir/. The
// base address is reported as a link too, so four addresses are expected from three references.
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

// An address a page writes again resolves as it did only while the base and
// the folders stay: after a base element, and in the next page of another
// folder or another site folder, it resolves anew.
TEST(FastStripFindTest, RepeatedAddressesResolveAgainstWhatHoldsThen) {
    // One parser serves the whole test, because an answer kept from an earlier step is exactly
    // what could be wrong in a later one.
    TFastStripParser Rewriter;
    TStripSite Site(Rewriter);
    // Returns address and local name in one string, without the site folder, and empties the list
    // so that the next check sees only the links of its own step.
    const auto URLs = [&Site] {
        std::vector<std::string> Result;
        for (const TFoundLink& Link : Site.Found)
            Result.push_back(Link.URL + " " + Link.LocalName.substr(Site.Root.size()));
        Site.Found.clear();
        return Result;
    };
    // Both references name the same file: the fragment is dropped, so i.gif#top is reported as
    // i.gif.
    const std::string Page = R"(<img src="i.gif"><a href="i.gif#top">)";
    // The same two references stand before and after the base element. Five links come out: two at
    // the top, the base itself, then two under dir/.
    Site.Find(Page + R"(<base href="http://site.test/dir/">)" + Page);
    EXPECT_EQ(URLs(), (std::vector<std::string>{
                          "http://site.test/i.gif i.gif", "http://site.test/i.gif i.gif",
                          "http://site.test/dir/ dir/", "http://site.test/dir/i.gif dir/i.gif",
                          "http://site.test/dir/i.gif dir/i.gif"}));
    // The base of the page before must not outlive it: i.gif now belongs to sub/, not to dir/.
    Site.Find(Page, "sub/page.html");
    EXPECT_EQ(URLs(), (std::vector<std::string>{"http://site.test/sub/i.gif sub/i.gif",
                                                "http://site.test/sub/i.gif sub/i.gif"}));
    // An address of the same document, before and after the site's folder
    // is moved.
    std::string NewURL;
    bool Downloaded = false;
    // Called outside a page, the parser still resolves against the last one, sub/page.html. Moving
    // the root between two equal calls must change the local name from sub/i.gif to
    // other/sub/i.gif, so an answer remembered from the first call may not be given again.
    ASSERT_TRUE(Rewriter.TranslateURL("i.gif", "", TDocumentKind::Page, 0, NewURL, Downloaded));
    Rewriter.SetLocalRoot(Site.Root + "other/");
    ASSERT_TRUE(Rewriter.TranslateURL("i.gif", "", TDocumentKind::Page, 0, NewURL, Downloaded));
    ASSERT_EQ(Site.Found.size(), 2u);
    EXPECT_EQ(Site.Found[0].LocalName, Site.Root + "sub/i.gif");
    EXPECT_EQ(Site.Found[1].LocalName, Site.Root + "other/sub/i.gif");
}

// A page stored by an earlier run names its disabled link attributes only in
// marker values; once restored they are links like any other.
TEST(FastStripFindTest, RestoredLinkAttributesAreReported) {
    // The name comes from siteloomattrwas and the address from siteloomlinkwas. Of all the names
    // tried, only href gives a navigation link with flags 0; the others give NoParse, even on the
    // unknown tag x.
    for (std::string_view Name : LinkAttributeNames) {
        TFastStripParser Rewriter;
        TStripSite Site(Rewriter);
        const std::string File = std::string(Name) + ".gif";
        const bool Href = Name == "href";
        EXPECT_EQ(Site.Find("<x siteloomattrwas=\"" + std::string(Name) +
                            "\"  siteloomlinkwas=\"http://site.test/" + File + "\" >"),
                  (std::vector<TFoundLink>{{"http://site.test/" + File, Site.Root + File, Href,
                                            Href ? uint8_t{0} : NoParse}}))
            << Name;
    }
}

// The prefix is matched without regard to case and taken off before the address is judged. What
// follows decides the result: an nntp address gives no link, while "protected.htmlx.gif" only
// looks similar and stays an ordinary name. In "protected.html#top.gif" the part after # is a
// plain fragment, so the file is protected.html.
TEST(FastStripFindTest, ProtectedLinksOfAnEarlierRunAreReadAsTheirAddresses) {
    // Value, and the file it names (none: no link).
    const std::vector<std::pair<std::string, std::string>> Cases = {
        {"protected.html#link=http://site.test/z.gif", "z.gif"},
        {"PROTECTED.HTML#LINK=http://site.test/q.gif", "q.gif"},
        // Only without the prefix does the script string look like an address.
        {"protected.html#link=http://site.test/page", "page"},
        {"protected.html#link=nntp:news", ""},
        {"protected.html", "protected.html"},
        {"protected.htmlx.gif", "protected.htmlx.gif"},
        {"protected.html#top.gif", "protected.html"},
        {"p.gif", "p.gif"},
    };
    for (const auto& [Value, File] : Cases) {
        TFastStripParser Rewriter;
        TStripSite Site(Rewriter);
        std::vector<TFoundLink> Expected;
        // An empty File leaves the list empty, which means that no link may be reported.
        if (!File.empty())
            Expected.push_back({"http://site.test/" + File, Site.Root + File, false, NoParse});
        EXPECT_EQ(Site.Find("<img src=\"" + Value + "\">"), Expected) << Value;
        // A page a script names is read for links.
        if (!Expected.empty())
            Expected.back().Flags = File.ends_with(".html") ? ScriptPage : ScriptNoParse;
        // The same value in a script string must name the same file, but the flags now follow the
        // name: z.gif and the bare "page" get ScriptNoParse, protected.html gets ScriptPage.
        EXPECT_EQ(Site.Find("<script>x = \"" + Value + "\";</script>"), Expected) << Value;
    }
}

TEST(FastStripFindTest, TranslateURLWithoutDocument) {
    TFastStripParser Rewriter;
    TStripSite Site(Rewriter);
    Site.Find("");
    std::string NewURL;
    // Starts as true so that the false checked below can only have been set by the call.
    bool Downloaded = true;
    // Drops whatever the empty page reported, so the one link counted below comes from the direct
    // call.
    Site.Found.clear();
    EXPECT_TRUE(Rewriter.TranslateURL("x.html#a", "", TAbstractStripParser::KindPage,
                                      TLinkFlag::RootFile, NewURL, Downloaded));
    EXPECT_FALSE(Downloaded);
    ASSERT_EQ(Site.Found.size(), 1u);
    // The caller's RootFile flag is passed on and NoParse is added to it.
    EXPECT_EQ(Site.Found[0], (TFoundLink{"http://site.test/x.html", Site.Root + "x.html", false,
                                         TLinkFlag::RootFile | NoParse}));
    // A refused address is handed back unchanged in NewURL along with the false result.
    EXPECT_FALSE(
        Rewriter.TranslateURL("javascript:go()", "", TDocumentKind::Page, 0, NewURL, Downloaded));
    EXPECT_EQ(NewURL, "javascript:go()");
}

struct TMarkerCase {
    std::string Input;
    std::string Expected;
};

// A siteloomwas value replaces the value of the attribute before it, and siteloomattrwas with
// siteloomlinkwas brings back a disabled attribute. A siteloomlinkwas with nothing to restore
// disappears, and siteloomnew takes the attribute before it along. An onclick with the protection
// text goes, while the page's own onclick stays.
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

// The marker outranks the attribute it follows. In the first page src=test is not stored, but the
// marker's address is, so the link becomes local. In the second, src names "link" and the marker
// x, and x is reported.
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
