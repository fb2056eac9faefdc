/*
 * Rewrites pages, scripts and style sheets and compares the whole output text, spaces included.
 * The result for a link depends on three things: the addresses in Site.Downloaded, the protection
 * level from 0 to 4, and where the link stands. A stored file becomes a relative local name, an
 * unstored one an absolute address, a disabled attribute or a protected link, and in attributes a
 * marker can keep the former value. Downloaded and parser options are set before Rewrite is
 * called, since the answers are needed while the page is processed. The last tests cover parser
 * options and what failed or repeated writes leave on disk.
 */
#include "foundation/FileUtil.h"
#include "foundation/GlobalOptions.h"
#include "parsing/FastStripParser.h"
#include "parsing/TagStripParser.h"
#include "tests/parsing/StripTestSupport.h"
#include "tests/support/FileText.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::TStripSite;

using TLevel = testsupport::TDialProtectionLevel;

// Downloaded lists full addresses as they are after resolving, not as the page spells them, and
// Level is the protection level for this case alone.
struct TRewriteCase {
    std::string Name;
    std::string Input;
    std::set<std::string> Downloaded;
    int32_t Level;
    std::string Expected;
};

// Each case gets its own level, parser and site, so neither a base address nor a stored file
// carries over to the next one. The name is printed on failure because many inputs look alike.
void RunCases(const std::vector<TRewriteCase>& Cases) {
    for (const TRewriteCase& C : Cases) {
        TLevel Level(C.Level);
        TFastStripParser Rewriter;
        TStripSite Site(Rewriter);
        Site.Downloaded = C.Downloaded;
        EXPECT_EQ(Site.Rewrite(C.Input), C.Expected) << C.Name;
    }
}

// Taken from the parser itself, so the expected onclick text follows any change in its wording.
// The address must be the one in the "total" case, the only case that uses it.
const std::string Confirm = TFastStripParser::ConfirmationScript("http://site.test/image.jpg");

TEST(FastStripRewriteTest, LinkAttributes) {
    // For links that are not stored the level decides: pictures stay reachable at level 1 and lose
    // their src to a marker at level 2, while an anchor's href is still absolute at level 3 and is
    // replaced only at level 4. A fragment survives only when the link turns local: page.html#top
    // keeps #top if stored and loses it if made absolute. The base element is disabled, because
    // the local names written after it would otherwise be resolved against its address.
    RunCases({
        {"no link", R"(<link rel="stylesheet">)", {}, 4, R"(<link rel="stylesheet">)"},
        {"downloaded",
         "<img href=http://site.test/image.jpg></body>",
         {"http://site.test/image.jpg"},
         0,
         R"(<img href="image.jpg"  siteloomwas="http://site.test/image.jpg" ></body>)"},
        {"subfolder",
         R"(<img src="http://site.test/sub/a.gif">)",
         {"http://site.test/sub/a.gif"},
         0,
         R"(<img src="sub/a.gif"  siteloomwas="http://site.test/sub/a.gif" >)"},
        {"not downloaded becomes absolute",
         R"(<img src="b.gif">)",
         {},
         0,
         R"(<img src="http://site.test/b.gif" >)"},
        {"total",
         "<tag href=http://site.test/image.jpg>",
         {},
         4,
         R"(<tag href="Dial Protected"  siteloomwas="http://site.test/image.jpg"  onclick=")" +
             Confirm + "\" >"},
        {"href below total stays",
         "<a href=http://site.test/image.jpg>",
         {},
         3,
         R"(<a href="http://site.test/image.jpg" >)"},
        {"lowmed disables",
         "<img src=http://site.test/image.jpg>",
         {},
         2,
         R"(<img siteloomattrwas="src"  siteloomlinkwas="http://site.test/image.jpg" >)"},
        {"low leaves pictures",
         "<img src=http://site.test/image.jpg>",
         {},
         1,
         R"(<img src="http://site.test/image.jpg" >)"},
        {"href without value",
         "<img src=http://site.test/image.jpg><a href name=upgrade><tag>",
         {"http://site.test/image.jpg", "http://site.test/"},
         0,
         R"(<img src="image.jpg"  siteloomwas="http://site.test/image.jpg" ><a href name=upgrade><tag>)"},
        {"fragment downloaded",
         R"(<a href="page.html#top">)",
         {"http://site.test/page.html"},
         0,
         R"(<a href="page.html#top"  siteloomwas="page.html#top" >)"},
        {"fragment not downloaded",
         R"(<a href="page.html#top">)",
         {},
         0,
         R"(<a href="http://site.test/page.html" >)"},
        {"own fragment", R"(<a href="#top">x</a>)", {}, 4, R"(<a href="#top">x</a>)"},
        {"slashes, tab and scheme-relative",
         "<img src=\"//site.test/x.gif\"><img src=\"a\\b.gif\"><img src=\"c\td.gif\">",
         {"http://site.test/x.gif", "http://site.test/a/b.gif", "http://site.test/cd.gif"},
         0,
         "<img src=\"x.gif\"  siteloomwas=\"//site.test/x.gif\" >"
         "<img src=\"a/b.gif\"  siteloomwas=\"a\\b.gif\" >"
         "<img src=\"cd.gif\"  siteloomwas=\"c\td.gif\" >"},
        {"base href",
         R"(<base href="http://site.test/dir/"><img src="x.gif">)",
         {"http://site.test/dir/", "http://site.test/dir/x.gif"},
         0,
         R"(<base siteloomattrwas="href"  siteloomlinkwas="http://site.test/dir/" ><img src="dir/x.gif"  siteloomwas="x.gif" >)"},
    });
}

// Neither pass may touch these addresses: the rewrite returns the page unchanged and the search
// reports nothing. That must hold at the strictest level too, where other unstored links are
// replaced.
TEST(FastStripRewriteTest, OtherSchemesStayAsTheyAre) {
    const std::string Page =
        R"~(<a href="javascript:f()">a</a><img src="data:image/png;base64,AA">)~"
        R"(<a href="file:///etc/passwd">b</a><a href="mailto:x@y">c</a>)"
        R"(<a href="ftp://site.test/f">d</a>)";
    for (int32_t Level = 0; Level <= 4; ++Level) {
        TLevel Guard(Level);
        TFastStripParser Rewriter;
        TStripSite Site(Rewriter);
        EXPECT_EQ(Site.Rewrite(Page), Page) << Level;
        EXPECT_TRUE(Site.Find(Page).empty()) << Level;
    }
}

// Level 1 already protects an nntp address, while mailto is left alone.
TEST(FastStripRewriteTest, LowLevelProtectsUnprocessableLinks) {
    TLevel Guard(1);
    TFastStripParser Rewriter;
    TStripSite Site(Rewriter);
    EXPECT_EQ(Site.Rewrite(R"(<a href="nntp:news">x</a><a href="mailto:a@b">y</a>)"),
              R"(<a href="protected.html#link=nntp:news" >x</a><a href="mailto:a@b">y</a>)");
    // Stored and rewritten again, the protected link stays one protected link.
    EXPECT_EQ(Site.Rewrite(testsupport::ReadFileText(Site.Root + "index.html")),
              R"(<a href="protected.html#link=nntp:news" >x</a><a href="mailto:a@b">y</a>)");
}

// Covers the three ways an https address can be handled: kept as it is, turned into http, or
// refused.
TEST(FastStripRewriteTest, HTTPSLinks) {
    const std::string Page = R"(<a href="https://site.test/a.html">a</a>)";
    {
        // With default options the address is reported as https.
        TFastStripParser Rewriter;
        TStripSite Site(Rewriter);
        EXPECT_TRUE(Rewriter.HTTPSAllowed);
        Site.Downloaded = {"https://site.test/a.html"};
        EXPECT_EQ(Site.Find(Page).at(0).URL, "https://site.test/a.html");
        // Stored under the host's folder, since the site's root is the http address.
        EXPECT_EQ(Site.Rewrite(Page),
                  R"(<a href="site.test/a.html"  siteloomwas="https://site.test/a.html" >a</a>)");
    }
    {
        TFastStripParser Rewriter;
        // The scheme is changed before the link is reported, so the search and the rewrite both
        // show http. The file is not stored here, hence the absolute address without a marker.
        Rewriter.RewriteHTTPS = true;
        TStripSite Site(Rewriter);
        EXPECT_EQ(Site.Find(Page).at(0).URL, "http://site.test/a.html");
        EXPECT_EQ(Site.Rewrite(Page), R"(<a href="http://site.test/a.html" >a</a>)");
    }
    {
        // Level 1 is needed to see the refusal in the output: the address is no longer a link to
        // fetch and is treated like an unknown scheme, ending behind the protected prefix.
        TLevel Guard(1);
        TFastStripParser Rewriter;
        Rewriter.HTTPSAllowed = false;
        TStripSite Site(Rewriter);
        EXPECT_TRUE(Site.Find(Page).empty());
        EXPECT_EQ(Site.Rewrite(Page),
                  R"(<a href="protected.html#link=https://site.test/a.html" >a</a>)");
    }
}

// A local name is a file name, and characters with a meaning in links must be escaped when it is
// written. The file for page.php?id=1 is linked as page.php%3Fid=1, since a bare ? would start a
// query and the browser would look for page.php. The percent sign in 100%25.html stays escaped for
// the same reason.
TEST(FastStripRewriteTest, LocalNamesAreEscapedInLinks) {
    TFastStripParser Rewriter;
    TStripSite Site(Rewriter);
    // Both blank links are one address, stored as "my file.html".
    Site.Downloaded = {"http://site.test/page.php?id=1", "http://site.test/100%25.html",
                       "http://site.test/my%20file.html"};
    // The fragment #x is added after the escaped name and is not escaped itself. The two blank
    // links get equal local names but keep different markers, each with its own spelling.
    EXPECT_EQ(Site.Rewrite(R"(<a href="page.php?id=1#x"><a href="100%25.html">)"
                           R"(<a href="my%20file.html"><a href="my file.html">)"),
              R"(<a href="page.php%3Fid=1#x"  siteloomwas="page.php?id=1#x" >)"
              R"(<a href="100%25.html"  siteloomwas="100%25.html" >)"
              R"(<a href="my%20file.html"  siteloomwas="my%20file.html" >)"
              R"(<a href="my%20file.html"  siteloomwas="my file.html" >)");
}

// A stored name whose first segment holds ":" must not become a scheme in
// the copy (a link that runs a script, or an unknown scheme).
TEST(FastStripRewriteTest, LinksWhoseFirstSegmentHoldsAColonStartWithDotSlash) {
    // Fast and Tag are the expected outputs of the two parsers. The link text is the same in both,
    // but the marker is siteloomwas in one and siteloomlinkwas in the other, with different
    // spacing.
    struct TCase {
        std::string Input, URL, Fast, Tag;
    };
    // The colon counts only in the first segment of the written name. With port 8080 the file lies
    // under site.test:8080/, so the link starts with "./". Port 80 is dropped when the address is
    // resolved, the file is simply x, and no prefix is needed. The script case shows that the rule
    // holds for strings as well as attributes.
    const std::vector<TCase> Cases = {
        {R"~(<a href="./javascript:alert(document.cookie)">)~",
         "http://site.test/javascript:alert(document.cookie)",
         R"~(<a href="./javascript:alert(document.cookie)"  siteloomwas="./javascript:alert(document.cookie)" >)~",
         R"~(<a href="./javascript:alert(document.cookie)" siteloomlinkwas="./javascript:alert(document.cookie)">)~"},
        {R"~(<img src="/javascript:alert(1)//.gif">)~",
         "http://site.test/javascript:alert(1)//.gif",
         R"~(<img src="./javascript:alert(1)//.gif"  siteloomwas="/javascript:alert(1)//.gif" >)~",
         R"~(<img src="./javascript:alert(1)//.gif" siteloomlinkwas="/javascript:alert(1)//.gif">)~"},
        {R"(<a href="http://site.test:8080/x">)", "http://site.test:8080/x",
         R"(<a href="./site.test:8080/x"  siteloomwas="http://site.test:8080/x" >)",
         R"(<a href="./site.test:8080/x" siteloomlinkwas="http://site.test:8080/x">)"},
        // The default port is no port: the site's own file.
        {R"(<a href="http://site.test:80/x">)", "http://site.test/x",
         R"(<a href="x"  siteloomwas="http://site.test:80/x" >)",
         R"(<a href="x" siteloomlinkwas="http://site.test:80/x">)"},
        {R"~(<script>go("/x:y.html")</script>)~", "http://site.test/x:y.html",
         R"~(<script>go("./x:y.html")</script>)~", R"~(<script>go("./x:y.html")</script>)~"},
    };
    // Both parsers must agree on the local name, so each gets its own site with the same single
    // stored file.
    for (const TCase& C : Cases) {
        TFastStripParser Fast;
        TStripSite FastSite(Fast);
        FastSite.Downloaded = {C.URL};
        EXPECT_EQ(FastSite.Rewrite(C.Input), C.Fast) << C.Input;
        TTagStripParser Tag;
        TStripSite TagSite(Tag);
        TagSite.Downloaded = {C.URL};
        EXPECT_EQ(TagSite.Rewrite(C.Input), C.Tag) << C.Input;
    }
}

// These elements have rules of their own for what counts as a link and for what happens when it is
// not stored.
TEST(FastStripRewriteTest, AppletsEmbedsFormsAndRefresh) {
    // With a codebase, code is looked up as sub/file.flash but written as file.flash, because the
    // browser joins the two again. An unstored applet is disabled even at level 0, and an unstored
    // form becomes absolute even at level 4. A param is a link through its value, as in sub.flv,
    // or through a name such as Movie. A refresh keeps its delay text and gets a marker even if
    // the address stays the same; quotes around the target are dropped when it is rewritten.
    RunCases({
        {"applet with codebase",
         "<applet codebase=http://site.test/sub/ code=file.flash>",
         {"http://site.test/sub/file.flash"},
         0,
         R"(<applet codebase="sub/"  siteloomwas="http://site.test/sub/" code="file.flash"  siteloomwas="file.flash" >)"},
        {"applet",
         "<applet code=http://site.test/sub/file.flash>",
         {"http://site.test/sub/file.flash"},
         0,
         R"(<applet code="sub/file.flash"  siteloomwas="http://site.test/sub/file.flash" >)"},
        {"applet not downloaded",
         "<applet code=a.class>",
         {},
         0,
         R"(<applet siteloomattrwas="code"  siteloomlinkwas="a.class" >)"},
        {"param",
         R"(<param value="sub.flv">)",
         {"http://site.test/sub.flv"},
         0,
         R"(<param value="sub.flv"  siteloomwas="sub.flv" >)"},
        {"param by name",
         R"(<param name="Movie" value="intro">)",
         {},
         0,
         R"(<param name="Movie" value="http://site.test/intro" >)"},
        {"param no link",
         R"(<param name="quality" value="high">)",
         {},
         4,
         R"(<param name="quality" value="high">)"},
        {"two embeds",
         "<embed src=sub.flv><embed src=b.flv>",
         {"http://site.test/sub.flv", "http://site.test/b.flv"},
         0,
         R"(<embed src="sub.flv"  siteloomwas="sub.flv" ><embed src="b.flv"  siteloomwas="b.flv" >)"},
        {"form downloaded",
         "<form action=sub.php>",
         {"http://site.test/sub.php"},
         0,
         R"(<form action="sub.php"  siteloomwas="sub.php" >)"},
        {"forms not downloaded",
         "<form action=a><form method=b action=c>",
         {},
         4,
         R"(<form action="http://site.test/a" ><form method=b action="http://site.test/c" >)"},
        {"refresh content",
         R"(<meta http-equiv=refresh content="5, url=http://site.test/a.html">)",
         {},
         0,
         R"(<meta http-equiv=refresh content="5, url=http://site.test/a.html"  siteloomwas="5, url=http://site.test/a.html" >)"},
        {"refresh url",
         "<meta http-equiv=refresh url=http://site.test/a.html>",
         {},
         0,
         R"(<meta http-equiv=refresh url="http://site.test/a.html"  siteloomwas="http://site.test/a.html" >)"},
        {"refresh quoted target",
         R"(<meta http-equiv="Refresh" content="0; URL='http://site.test/a.html'">)",
         {"http://site.test/a.html"},
         0,
         R"(<meta http-equiv="Refresh" content="0; URL=a.html"  siteloomwas="0; URL='http://site.test/a.html'" >)"},
        {"refresh protected",
         R"(<meta http-equiv=refresh content="0;url=b.html">)",
         {},
         4,
         R"(<meta http-equiv=refresh content="0;url=protected.html#link=http://site.test/b.html"  siteloomwas="0;url=b.html" >)"},
    });
}

TEST(FastStripRewriteTest, ScriptsAndStyles) {
    // The one stored file in the cases that use it, so a link left absolute there was skipped on
    // purpose and not for want of a file.
    const std::set<std::string> Script = {"http://site.test/script.html"};
    // Links inside script and style text are replaced in place and get no marker, and the quotes
    // around them stay as they were. A string joined with + is left alone even at level 4 with its
    // file stored, since it may be only part of an address. Level 3 is enough to protect unstored
    // addresses in both scripts and styles.
    RunCases({
        {"empty references stay the page itself",
         R"(<a href="">s</a><a href=" ">t</a><form action=""><img src="">)",
         {},
         4,
         R"(<a href="">s</a><a href=" ">t</a><form action=""><img src="">)"},
        {"style section",
         R"(<style>background: url("http://site.test/script.html") there url(http://site.test/script.html)</style>)",
         Script, 0, R"(<style>background: url("script.html") there url(script.html)</style>)"},
        {"style attribute", R"(<body style='text: url("http://site.test/script.html") end'>)",
         Script, 0, R"(<body style='text: url("script.html") end' >)"},
        {"script strings",
         R"(<script>hello "http://site.test/script.html" there "http://site.test/script.html"</script>)",
         Script, 0, R"(<script>hello "script.html" there "script.html"</script>)"},
        {"appended string", R"(<script>+ "http://site.test/script.html"</script>)", Script, 4,
         R"(<script>+ "http://site.test/script.html"</script>)"},
        {"event attribute", R"(<tag onclick='text "http://site.test/script.html" end'>)", Script, 0,
         R"(<tag onclick='text "script.html" end' >)"},
        {"medium protects",
         R"(<script>x = "b.gif";</script><style>a{b:url(c.png)}</style>)",
         {},
         3,
         R"(<script>x = "protected.html#link=http://site.test/b.gif";</script><style>a{b:url(protected.html#link=http://site.test/c.png)}</style>)"},
    });
}

// A rewriter that reads no tag without attributes writes every page as one
// that reads them all: the generated site's pages and the tags that may follow a
// dropped one.
TEST(FastStripRewriteTest, BareTagsAreNotNeededToRewrite) {
    // Mixes bare tags with end tags that do carry attributes, odd spacing and a page that ends
    // inside a tag, since these are the places where dropping a tag could shift what follows it.
    std::vector<std::string> Pages = {
        R"(<a href="a.html">x</a><script></script></p><a href="b.html"></a>)",
        R"(<style></style></div><img src=c.gif></ img src=d.gif></a href="e.html">)",
        R"(<applet code=f.class></applet><form action="g.cgi"><select></select></form>)",
        R"x(<div onclick="go('h.html')"></div  ></body></html)x",
    };
    // The generated pages add ordinary content to the hand-made edge cases.
    for (int I = 0; I < testsupport::PageCount; ++I)
        Pages.push_back(testsupport::FixturePage(I));
    // Only some of the links are stored, so both local and absolute results are compared.
    const std::set<std::string> Downloaded = {"http://site.test/a.html", "http://site.test/d.gif",
                                              "http://site.test/h.html"};
    // The lowest and the highest level take different paths for unstored links.
    for (const int32_t Level : {0, 4}) {
        TLevel Protection(Level);
        for (const std::string& Page : Pages) {
            TFastStripParser Keeping;
            TStripSite KeepingSite(Keeping);
            KeepingSite.Downloaded = Downloaded;
            TFastStripParser Dropping;
            // Must be set before the page is read, because it decides which tags the parser
            // records at all. The other parser keeps its default.
            Dropping.Parser().KeepBareTags = false;
            TStripSite DroppingSite(Dropping);
            DroppingSite.Downloaded = Downloaded;
            EXPECT_EQ(DroppingSite.Rewrite(Page), KeepingSite.Rewrite(Page)) << Page;
            // Equal output alone could hide a link that was asked for twice or not at all, so the
            // recorded names are compared as well.
            EXPECT_EQ(DroppingSite.Translated, KeepingSite.Translated) << Page;
        }
    }
}

TEST(FastStripRewriteTest, ScriptFilesAndStyleSheets) {
    TFastStripParser Rewriter;
    TStripSite Site(Rewriter);
    Site.Downloaded = {"http://site.test/img/a.gif"};
    // From js/x.js the reference leads to the stored img/a.gif, and the way there from the js
    // folder is the same text, so nothing changes.
    EXPECT_EQ(
        Site.Rewrite(R"(var a = "../img/a.gif";)", "js/x.js", TAbstractStripParser::KindScript),
        R"(var a = "../img/a.gif";)");
    // The sheet lies in css/, so other.css resolves to css/other.css and becomes absolute because
    // it is not stored. The stored picture, given from the site's top, is written relative to the
    // sheet as ../img/a.gif.
    EXPECT_EQ(Site.Rewrite(R"(@import "other.css"; b{background:url(/img/a.gif)})", "css/s.css",
                           TAbstractStripParser::KindStyleSheet),
              R"(@import "http://site.test/css/other.css"; b{background:url(../img/a.gif)})");
    // An empty url() is left as it is and ends where it closes.
    EXPECT_EQ(Site.Rewrite("a{b:url()}c{d:url( )}e{f:url(/img/a.gif)}", "css/s.css",
                           TAbstractStripParser::KindStyleSheet),
              "a{b:url()}c{d:url( )}e{f:url(../img/a.gif)}");
}

TEST(FastStripRewriteTest, FailedWriteKeepsTheStoredPage) {
    TFastStripParser Rewriter;
    TStripSite Site(Rewriter);
    // The input does not exist. The error must come before an output file is created, which the
    // next check confirms.
    EXPECT_THROW(Rewriter.ParseHTML(TAbstractStripParser::ModeRewrite, Site.Root + "missing.html",
                                    Site.Root + "out.html", "http://site.test/", 0),
                 EInOutError);
    EXPECT_FALSE(std::filesystem::exists(Site.Root + "out.html"));
    testsupport::WriteFileText(Site.Root + "in.html", "<a href=x.html>");
    // Here the input is readable and the output folder is missing, so the failure comes from the
    // writing side.
    EXPECT_THROW(Rewriter.ParseHTML(TAbstractStripParser::ModeRewrite, Site.Root + "in.html",
                                    Site.Root + "no/such/folder/out.html", "http://site.test/", 0),
                 EInOutError);
    // A rewrite over the stored page replaces it whole and leaves no extra file.
    Site.Rewrite("<p>one</p>");
    // The second page goes to the same name as the first, so this write replaces an existing file.
    Site.Rewrite("<p>two</p>");
    // A set, because directory order is not fixed.
    std::set<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(Site.Root))
        Names.insert(Entry.path().filename().string());
    // in.html was written by the test above. The exact comparison also shows that neither out.html
    // nor the folder "no" was left behind by the failed calls.
    EXPECT_EQ(Names, (std::set<std::string>{"in.html", "index.html", "index.html.temp"}));
}

} // namespace
