/*
 * Pins down the text decisions behind link rewriting: which links are taken up, which script
 * strings count as addresses, and how an address is split, escaped and quoted. The first two tests
 * run a table through a fast rewriter and then switch off its HTTPSAllowed, so the table has to
 * come first. The others call functions that need no rewriter object.
 */
#include "parsing/FastStripParser.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct TLookCase {
    std::string Value;
    bool Expected;
};

// A colon alone refuses nothing: the drive path and the colon inside a fragment pass, as does an
// empty link. What is refused is a bare fragment and the mailto and nntp schemes.
TEST(StripHelpersTest, IsProcessableLink) {
    TFastStripParser Rewriter;
    const std::vector<TLookCase> Cases = {
        {"#top", false},          {"mailto:x", false},          {"nntp:x", false},
        {"MAILTO:x", false},      {"c:\\dir\\file.html", true}, {"", true},
        {"javascript:f()", true}, {"page.html#a:b", true},      {"https://x/", true},
    };
    for (const TLookCase& C : Cases)
        EXPECT_EQ(Rewriter.IsProcessableLink(C.Value), C.Expected) << C.Value;
    Rewriter.HTTPSAllowed = false;
    EXPECT_FALSE(Rewriter.IsProcessableLink("HTTPS://x/"));
    EXPECT_TRUE(Rewriter.IsProcessableLink("http://x/"));
}

// Near pairs mark the edges of the rule: a?b=1 passes while a?b 1 fails on its blank, and
// script.html passes while 1.5 and a.b/c fail although they hold a dot too.
TEST(StripHelpersTest, LooksLikeURL) {
    TFastStripParser Rewriter;
    const std::vector<TLookCase> Cases = {
        {"http://x", true},
        {"script.html", true},
        {"a?b=1", true},
        {"a?b 1", false},
        {"don't", false},
        {"hello", false},
        {"a.b/c", false},
        {"https://x", true},
        {"file:///x", true},
        {"high", false},
        {"1.5", false},
        {"?a", false},
        {"a.c:d", false},
        // Texts of scripts: blanks, control characters, characters no
        // address holds, groups of regular expressions.
        {") (IE 9 only, trac-12537)", false},
        {"_$1  };", false},
        {"a.png\n", false},
        {"images/a b.png", false},
        {"(?:x|y)?a", false},
        {"[\\w-]+?x", false},
        {"a{1}.js", false},
        {"x^y.gif", false},
        {"page(1).html", true},
        {"http://[::1]/a.html", true},
        {"$x.js?v=1", true},
    };
    for (const TLookCase& C : Cases)
        EXPECT_EQ(Rewriter.LooksLikeURL(C.Value), C.Expected) << C.Value;
    Rewriter.HTTPSAllowed = false;
    EXPECT_FALSE(Rewriter.LooksLikeURL("https://x"));
}

TEST(StripHelpersTest, SplitFragmentAndMailTo) {
    std::string Address;
    std::string Fragment;
    TAbstractStripParser::SplitFragment("page.html#top#x", Address, Fragment);
    EXPECT_EQ(Address, "page.html");
    EXPECT_EQ(Fragment, "#top#x");
    // Both strings still hold the first call's results, so a missing fragment has to clear the old
    // #top#x.
    TAbstractStripParser::SplitFragment("page.html", Address, Fragment);
    EXPECT_EQ(Address, "page.html");
    EXPECT_EQ(Fragment, "");
    EXPECT_TRUE(TAbstractStripParser::IsMailTo("MailTo:a@b"));
    EXPECT_FALSE(TAbstractStripParser::IsMailTo("mail:a@b"));
}

// The percent sign is escaped as well: c%20d becomes c%2520d, which a browser decodes back to the
// stored name c%20d. The slash stays, as it separates folders.
TEST(StripHelpersTest, LocalLinksEscapeWhatABrowserReadsDifferently) {
    EXPECT_EQ(EscapeLocalLink("a b/c%20d?x=1#y.html"), "a%20b/c%2520d%3Fx=1%23y.html");
    EXPECT_EQ(EncodeAddressForScript("http://x/a'b\"c\\d<e>"), "http://x/a%27b%22c%5Cd%3Ce%3E");
}

TEST(StripHelpersTest, ConfirmationScriptText) {
    // The address appears twice, in the question and in the href assignment. The doubled
    // backslashes leave a backslash and an n in the script, which JavaScript turns into the line
    // break.
    EXPECT_EQ(TFastStripParser::ConfirmationScript("http://site.test"),
              "if(confirm('Quillfen Dial Protection\\n\\nAre you sure you want to open the page "
              "http://site.test?\\n\\n(To alter dial protection settings open Options|options in "
              "Quillfen)')) {href='http://site.test'}else{href='javascript:void(0)'}");
    // Quotes, backslashes and angle brackets of the address cannot end the
    // script's strings or the attribute.
    const std::string Script = TFastStripParser::ConfirmationScript("http://x/a'b\"c\\d<e>");
    EXPECT_NE(Script.find("page http://x/a%27b%22c%5Cd%3Ce%3E?"), std::string::npos);
    EXPECT_NE(Script.find("{href='http://x/a%27b%22c%5Cd%3Ce%3E'}"), std::string::npos);
    EXPECT_EQ(Script.find('"'), std::string::npos);
}

} // namespace
