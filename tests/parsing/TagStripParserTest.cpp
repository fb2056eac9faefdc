/*
 * Checks the older tag rewriter through a temporary site: the exact tags it writes at each dial
 * protection level, the links it reports, and that a second rewrite changes nothing. Where both
 * rewriters must agree, the same page also goes through the fast one. Protection level and
 * rewriter choice are global settings, so the tests that change them do so through a scoped object
 * or put the old value back themselves.
 */
#include "parsing/TagStripParser.h"
#include "foundation/GlobalOptions.h"
#include "parsing/FastStripParser.h"
#include "parsing/StripParser.h"
#include "tests/parsing/StripTestSupport.h"
#include "tests/support/FileText.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::TFoundLink;
using testsupport::TStripSite;

using TLevel = testsupport::TDialProtectionLevel;

// One rewrite: Input goes in as index.html at the site's root, with Downloaded as the stored
// addresses and Level as the dial protection in force, and Expected is compared byte for byte.
struct TOldCase {
    std::string Name;
    std::string Input;
    std::set<std::string> Downloaded;
    int32_t Level;
    std::string Expected;
};

// Normal form means lower-case names and double quotes, whatever the input used. A stored image
// gets its local name and keeps its address in siteloomlinkwas, while at level 0 a link that is
// not stored just becomes absolute.
TEST(TagStripParserTest, RewritesTagsInNormalForm) {
    // The levels differ in what replaces a missing link. Level 2 takes the src attribute off the
    // image and keeps its name in siteloomattrwas, level 3 puts the protected page in front of a
    // script string, and level 4 turns the href into a fixed text with a confirmation script in
    // onclick. For the stored applet, the codebase sub/ and the code A.class merge into
    // sub/A.class and the codebase goes away. Strings joined with a plus stay as they are.
    const std::vector<TOldCase> Cases = {
        {"downloaded",
         "<IMG SRC=http://site.test/a.gif>",
         {"http://site.test/a.gif"},
         0,
         R"(<img src="a.gif" siteloomlinkwas="http://site.test/a.gif">)"},
        {"not downloaded",
         "<p><a href='b.html'>b</a></p>",
         {},
         0,
         R"(<p><a href="http://site.test/b.html">b</a></p>)"},
        {"lowmed",
         "<img src=b.gif>",
         {},
         2,
         R"(<img siteloomattrwas="src" siteloomlinkwas="http://site.test/b.gif">)"},
        {"total",
         "<a href=b.html>",
         {},
         4,
         R"(<a href="Dial Protected" siteloomwas="http://site.test/b.html" onclick=")" +
             TFastStripParser::ConfirmationScript("http://site.test/b.html") + "\">"},
        {"low", "<a href=nntp:x>", {}, 1, "<a href=protected.html#link=nntp:x>"},
        {"applet",
         "<applet codebase=sub/ code=A.class>",
         {"http://site.test/sub/A.class"},
         0,
         R"(<applet code="sub/A.class" siteloomwas="http://site.test/sub/A.class">)"},
        {"applet not downloaded",
         "<applet code=A.class>",
         {},
         0,
         R"(<applet siteloomattrwas='code' siteloomlinkwas="A.class">)"},
        {"script strings",
         R"(<script>a = "x.gif"; b = "c" + "d.gif";</script>)",
         {"http://site.test/x.gif"},
         3,
         R"(<script>a = "x.gif"; b = "c" + "d.gif";</script>)"},
        {"medium script",
         R"(<script>a = 'y.gif';</script>)",
         {},
         3,
         R"(<script>a = 'protected.html#link=http://site.test/y.gif';</script>)"},
        {"event attribute",
         R"~(<div onclick="go('p.html')">)~",
         {"http://site.test/p.html"},
         0,
         R"~(<div onclick="go('p.html')">)~"},
        {"refresh",
         R"(<meta http-equiv=refresh content="0; url='r.html'">)",
         {},
         4,
         R"(<meta http-equiv=refresh content="0; url=protected.html#link=http://site.test/r.html">)"},
        {"schemes",
         R"~(<a href="mailto:a@b">m</a><a href="javascript:x()">j</a>)~",
         {},
         4,
         R"~(<a href="mailto:a@b">m</a><a href="javascript:x()">j</a>)~"},
        {"option",
         R"(<option value="o.html">)",
         {"http://site.test/o.html"},
         0,
         R"(<option value="o.html" siteloomlinkwas="o.html">)"},
        // A bare value holding a quote that is no link is written back as
        // read: encoding the quote would make it a link on the next rewrite.
        {"bare quote in a refresh",
         R"(<meta http-equiv="refresh" content=5;url="t:>)",
         {},
         0,
         R"(<meta http-equiv="refresh" content=5;url="t:>)"},
        {"empty references",
         R"(<a href="">s</a><form action=""><img src="">)",
         {},
         4,
         R"(<a href="">s</a><form action=""><img src="">)"},
        {"bare quote in an option", R"(<option value=n?">)", {}, 0, R"(<option value=n?">)"},
    };
    for (const TOldCase& C : Cases) {
        // Declared first in the loop body, so the level is set before the rewriter exists and is
        // released only after the site and the rewriter are gone.
        TLevel Level(C.Level);
        // A new rewriter and a new site for each case keep a base, a root or a recorded link from
        // reaching the next one.
        TTagStripParser Rewriter;
        TStripSite Site(Rewriter);
        Site.Downloaded = C.Downloaded;
        EXPECT_EQ(Site.Rewrite(C.Input), C.Expected) << C.Name;
    }
}

TEST(TagStripParserTest, ProtectedScriptStringIsReadAsItsAddress) {
    TTagStripParser Rewriter;
    TStripSite Site(Rewriter);
    // At level 3 a script string is written with the protected page in front. Reading such a page
    // again has to give the address after link=, not the protected page itself.
    const auto Found = Site.Find(R"(<script>x = "protected.html#link=http://site.test/z.gif";)"
                                 R"(</script>)");
    // Stops here when nothing was found, as Found[0] below would then read past the end.
    ASSERT_EQ(Found.size(), 1u);
    EXPECT_EQ(Found[0].URL, "http://site.test/z.gif");
}

TEST(TagStripParserTest, FindModeFlags) {
    TTagStripParser Rewriter;
    TStripSite Site(Rewriter);
    const auto Found = Site.Find(R"(<a href="a.html"><link href="s.css"><img src="i.gif">)");
    // The comparison covers order and all four fields. Links come in page order, and only the
    // anchor counts as navigational; the style sheet and the image do not.
    const std::vector<TFoundLink> Expected = {
        {"http://site.test/a.html", Site.Root + "a.html", true, 0},
        {"http://site.test/s.css", Site.Root + "s.css", false, 0},
        {"http://site.test/i.gif", Site.Root + "i.gif", false, 0},
    };
    EXPECT_EQ(Found, Expected);
}

// The tag tokenizer ends a text at a zero byte; an address holding one is
// refused, as the page-parser rewriter refuses it, and not read cut short.
TEST(TagStripParserTest, AnAddressHoldingAZeroByteIsRefused) {
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes; a plain literal would end the page at the first one.
    const std::string Page = "<a href=\"a\0b\">x\0y</a><img src=c.gif>"s;
    for (const bool Fast : {true, false}) {
        // Both branches are converted to a pointer to the base class, since the conditional
        // operator finds no common type for two different unique_ptr types.
        const std::unique_ptr<TAbstractStripParser> Rewriter =
            Fast ? std::unique_ptr<TAbstractStripParser>(new TFastStripParser)
                 : std::unique_ptr<TAbstractStripParser>(new TTagStripParser);
        TStripSite Site(*Rewriter);
        const std::vector<TFoundLink> Found = Site.Find(Page);
        // The anchor's address is refused, so the image is the only link left, which also shows
        // that reading goes on after the zero byte in the anchor's text.
        ASSERT_EQ(Found.size(), 1u) << Fast;
        EXPECT_EQ(Found[0].URL, "http://site.test/c.gif") << Fast;
        const std::string Written = Site.Rewrite(Page);
        // In the written page the zero byte turns into %00. Rewriting that page once more must
        // then leave it as it is.
        EXPECT_NE(Written.find("http://site.test/a%00b"), std::string::npos) << Written;
        EXPECT_EQ(Site.Rewrite(Written), Written) << Fast;
    }
}

// Only the first base of a page counts, as in a browser: later ones neither
// move the links nor grow on one another.
TEST(TagStripParserTest, OnlyTheFirstBaseCounts) {
    const std::string Page = R"(<base href="a/"><img src="c.gif"><base href="b/">)"
                             R"(<base href="http://other.test/"><a href="d.html">d</a>)";
    for (const bool Fast : {true, false}) {
        const std::unique_ptr<TAbstractStripParser> Rewriter =
            Fast ? std::unique_ptr<TAbstractStripParser>(new TFastStripParser)
                 : std::unique_ptr<TAbstractStripParser>(new TTagStripParser);
        TStripSite Site(*Rewriter);
        std::vector<std::string> URLs;
        for (const TFoundLink& Link : Site.Find(Page))
            URLs.push_back(Link.URL);
        // The first base moves c.gif and d.html into a/. The second is still reported, resolved
        // against the first as a/b/, yet d.html does not land there, nor on the other host named
        // by the third.
        EXPECT_EQ(URLs, (std::vector<std::string>{"http://site.test/a/", "http://site.test/a/c.gif",
                                                  "http://site.test/a/b/", "http://other.test/",
                                                  "http://site.test/a/d.html"}))
            << Fast;
    }
}

TEST(TagStripParserTest, StyleSheetIsMovedUnchanged) {
    TTagStripParser Rewriter;
    TStripSite Site(Rewriter);
    // ParseCSS is called directly here, so the test lays out the input itself, with the same .temp
    // name that the site helper uses.
    testsupport::WriteFileText(Site.Root + "s.css.temp", "a{background:url(x.png)}");
    Site.Found.clear();
    Rewriter.ParseCSS(TAbstractStripParser::ModeRewrite, Site.Root + "s.css.temp",
                      Site.Root + "s.css", "http://site.test/s.css", 0);
    EXPECT_EQ(testsupport::ReadFileText(Site.Root + "s.css"), "a{background:url(x.png)}");
    // The input has to be gone afterwards: the style sheet is moved to its final name, not copied.
    EXPECT_FALSE(std::filesystem::exists(Site.Root + "s.css.temp"));
    EXPECT_TRUE(Site.Found.empty());
    // The entry that takes the document's kind, which a downloaded file is
    // finished through, keeps the style sheet's bytes the same way.
    EXPECT_EQ(Site.Rewrite("b{background:url(y.png)}", "t.css", TDocumentKind::StyleSheet),
              "b{background:url(y.png)}");
    EXPECT_FALSE(std::filesystem::exists(Site.Root + "t.css.temp"));
    EXPECT_TRUE(Site.Find("b{background:url(y.png)}", "t.css", TDocumentKind::StyleSheet).empty());
}

TEST(TagStripParserTest, RewritingAStoredPageAgainChangesNothing) {
    // Holds the level for the whole test, while the loop sets the global directly.
    const testsupport::TDialProtectionLevel Guard(0);
    for (int32_t Level = 0; Level <= 4; ++Level) {
        DialProtection = Level;
        TTagStripParser Rewriter;
        TStripSite Site(Rewriter);
        // Page 1 refers to img1.gif, js/s1.js and the applet class, which count as stored, and to
        // others such as p2.html, which do not. Both kinds of output therefore go through the
        // second rewrite.
        Site.Downloaded = {"http://site.test/p1.html", "http://site.test/img1.gif",
                           "http://site.test/js/s1.js", "http://site.test/applets/A1.class"};
        const std::string First = Site.Rewrite(testsupport::FixturePage(1), "p1.html");
        // The second pass uses the same name, so relative links resolve against the same address
        // as in the first.
        EXPECT_EQ(Site.Rewrite(First, "p1.html"), First) << "level " << Level;
    }
}

TEST(TagStripParserTest, OptionSelectsTheRewriter) {
    // The choice is global, so the old value is kept and put back at the end. The checks are
    // EXPECT and not ASSERT, because a failed ASSERT would leave the test before that.
    const bool Saved = UseFastStripParser.load();
    UseFastStripParser = false;
    // The created rewriter lives only until the end of this statement, so the cast pointer may be
    // compared with null but not kept.
    EXPECT_NE(dynamic_cast<TTagStripParser*>(CreateStripParser().get()), nullptr);
    UseFastStripParser = true;
    EXPECT_NE(dynamic_cast<TFastStripParser*>(CreateStripParser().get()), nullptr);
    UseFastStripParser = Saved;
}

} // namespace
