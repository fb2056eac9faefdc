#include "parsing/FastStripParser.h"
#include "parsing/TagStripParser.h"
#include "tests/parsing/StripTestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::TStripSite;

// A stored page is rewritten again on every update: the links must come out
// the same, so that a local link never turns into another address.
struct TAgainCase {
    std::string Name;
    std::string Input;
    std::set<std::string> Downloaded;
    int32_t Level;
    // What each rewriter writes the first time (empty: only checked to stay).
    std::string Fast;
    std::string Older;
};

const std::vector<TAgainCase> Cases = {
    // A raw blank makes a script string a text, not an address.
    {"blanks, control characters and quotes in script strings",
     R"(<script>load("my file.html"); x("a%01.html"); y("b%22.html")</script>)",
     {"http://site.test/a%01.html", "http://site.test/b%22.html"},
     0,
     R"(<script>load("my file.html"); x("a%01.html"); y("b%22.html")</script>)",
     R"(<script>load("my file.html"); x("a%01.html"); y("b%22.html")</script>)"},
    {"a script text with a blank is not protected",
     R"(<script>load("my file.html"); go("no%20blank.html")</script>)",
     {},
     3,
     R"(<script>load("my file.html"); go("protected.html#link=http://site.test/no%20blank.html")</script>)",
     R"(<script>load("my file.html"); go("protected.html#link=http://site.test/no%20blank.html")</script>)"},
    {"an event attribute",
     R"~(<a onclick="go('my%20file.html')">)~",
     {"http://site.test/my%20file.html"},
     0,
     R"~(<a onclick="go('my%20file.html')">)~",
     R"~(<a onclick="go('my%20file.html')">)~"},
    {"a refresh target with a blank",
     R"(<meta http-equiv="refresh" content="0; url='my file.html'">)",
     {"http://site.test/my%20file.html"},
     0,
     R"(<meta http-equiv="refresh" content="0; url=my%20file.html"  siteloomwas="0; url='my file.html'" >)",
     R"(<meta http-equiv="refresh" content="0; url=my%20file.html">)"},
    // An empty reference is the page itself: left as it is.
    {"empty and valueless links",
     R"(<a href="">x</a><img src><a href name=upgrade>)",
     {"http://site.test/"},
     0,
     R"(<a href="">x</a><img src><a href name=upgrade>)",
     ""},
    {"a base that is not stored is disabled, not rewritten",
     R"(<base href="../si/"><link href="css/s.css">)",
     {},
     0,
     R"(<base siteloomattrwas="href"  siteloomlinkwas="../si/" ><link href="http://site.test/si/css/s.css" >)",
     R"(<base siteloomattrwas="href" siteloomlinkwas="http://site.test/si/"><link href="http://site.test/si/css/s.css">)"},
    {"two bases",
     R"(<base href="a/"><base href="b/"><img src="c.gif">)",
     {"http://site.test/a/c.gif"},
     0,
     R"(<base siteloomattrwas="href"  siteloomlinkwas="a/" ><base siteloomattrwas="href"  siteloomlinkwas="b/" ><img src="a/c.gif"  siteloomwas="c.gif" >)",
     ""},
    {"a protected link holding a quote",
     R"(<a href="nntp:'x">)",
     {},
     1,
     R"(<a href="protected.html#link=nntp:%27x" >)",
     R"(<a href="protected.html#link=nntp:%27x">)"},
    {"an escape in a stored style address",
     R"(<style>a{b:url('a%27b.png')}</style>)",
     {"http://site.test/a%27b.png"},
     0,
     R"(<style>a{b:url('a%27b.png')}</style>)",
     ""},
    {"an address left open in a style section",
     R"(<style>a{b:url(x.png</style><p>after</p>)",
     {},
     0,
     R"(<style>a{b:url(http://site.test/x.png</style><p>after</p>)",
     ""},
    {"a string left open in a script section",
     R"(<script>a("x.gif</script><p>after</p>)",
     {},
     0,
     // A name of no stored file stays as the script had it.
     R"(<script>a("x.gif</script><p>after</p>)",
     ""},
    // A base whose address reads as no link to a script or to an option
    // value: what it gave the first time was taken for a link, and stays one.
    {"a script string resolved against an odd base at Medium",
     R"(<base href=[/><script>"g.t-)",
     {},
     3,
     "",
     R"(<base siteloomattrwas="href" siteloomlinkwas="http://site.test/[/"><script>"protected.html#link=http://site.test/[/g.t-)"},
    {"a script string resolved against an odd base at Total",
     R"(<base href=[/><script>"g.t-)",
     {},
     4,
     "",
     ""},
    {"an option value resolved against an odd base",
     R"(<base href="} </"><option value=x.ht)",
     {},
     3,
     "",
     R"(<base siteloomattrwas="href" siteloomlinkwas="http://site.test/}%20%3C/"><option siteloomattrwas="value" siteloomlinkwas="http://site.test/}%20%3C/x.ht">)"},
};

TEST(RewriteAgain, StoredPagesRewriteToTheSameBytes) {
    for (const TAgainCase& C : Cases) {
        for (const bool Fast : {true, false}) {
            const testsupport::TDialProtectionLevel Level(C.Level);
            const std::unique_ptr<TAbstractStripParser> Rewriter =
                Fast ? std::unique_ptr<TAbstractStripParser>(new TFastStripParser)
                     : std::unique_ptr<TAbstractStripParser>(new TTagStripParser);
            TStripSite Site(*Rewriter);
            Site.Downloaded = C.Downloaded;
            const std::string First = Site.Rewrite(C.Input);
            const std::string& Expected = Fast ? C.Fast : C.Older;
            const std::string Which = C.Name + (Fast ? " (fast)" : " (older)");
            if (!Expected.empty()) {
                EXPECT_EQ(First, Expected) << Which;
            }
            EXPECT_EQ(Site.Rewrite(First), First) << Which;
        }
    }
}

} // namespace
