/*
 * Checks that one link's translation leaves no trace in another's. Two tests call TranslateURL
 * again from inside the owner's callback and compare the outer call's arguments and result; the
 * third changes the addresses and folders between calls and expects the next link to follow them.
 * In each, a TStripSite first runs an empty document through the rewriter, and only then are
 * single links translated.
 */
#include "parsing/FastStripParser.h"
#include "tests/parsing/StripTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testsupport::TFoundLink;
using testsupport::TStripSite;

// The rewriter keeps its per-link buffers and prepared addresses between
// links; none of that may show.

TEST(AbstractStripParser, AnOwnerMayCallBackWhileALinkIsReported) {
    TFastStripParser Rewriter;
    TStripSite Site(Rewriter);
    Site.Find("");
    std::vector<TFoundLink> Seen;
    bool Nested = false;
    Rewriter.SetOnFoundLink([&](TAbstractStripParser*, const std::string& URL, const std::string&,
                                const std::string& LocalName, int, bool, uint8_t,
                                const std::string&) {
        // URL and LocalName are references, so these copies are what shows a nested call writing
        // over the text behind them.
        const TFoundLink Before{URL, LocalName, false, 0};
        if (!Nested) {
            // Set before the nested call, because that call's own report comes through this
            // handler too and would otherwise nest without end.
            Nested = true;
            std::string NewURL;
            bool Downloaded = false;
            Rewriter.TranslateURL("http://site.test/inner/b.html", "", TDocumentKind::Page, 0,
                                  NewURL, Downloaded);
        }
        // The arguments of the outer report are untouched by the inner one.
        EXPECT_EQ((TFoundLink{URL, LocalName, false, 0}), Before);
        Seen.push_back(Before);
    });
    std::string NewURL;
    bool Downloaded = false;
    ASSERT_TRUE(
        Rewriter.TranslateURL("outer/a.html", "", TDocumentKind::Page, 0, NewURL, Downloaded));
    // The inner link comes first: the outer report adds its entry only after the nested call has
    // returned.
    EXPECT_EQ(Seen, (std::vector<TFoundLink>{
                        {"http://site.test/inner/b.html", Site.Root + "inner/b.html", false, 0},
                        {"http://site.test/outer/a.html", Site.Root + "outer/a.html", false, 0}}));
}

TEST(AbstractStripParser, AnOwnerMayCallBackWhileALinkIsTranslated) {
    TFastStripParser Rewriter;
    TStripSite Site(Rewriter);
    Site.Rewrite("", "dir/index.html");
    std::string Inner;
    Rewriter.SetOnTranslateLink([&](TAbstractStripParser*, const std::string& URL,
                                    const std::string&, std::string& LocalName, bool& Downloaded) {
        // Only the outer link ends in a.html, so the nested one skips this branch and the
        // recursion stops at one level.
        if (URL.ends_with("a.html")) {
            const std::string Before = LocalName;
            bool InnerDownloaded = false;
            Rewriter.TranslateURL("/other/b.html", "", TDocumentKind::Page, 0, Inner,
                                  InnerDownloaded);
            EXPECT_EQ(LocalName, Before);
        }
        Downloaded = true;
    });
    std::string NewURL;
    bool Downloaded = false;
    ASSERT_TRUE(
        Rewriter.TranslateURL("sub/a.html#x", "", TDocumentKind::Page, 0, NewURL, Downloaded));
    EXPECT_TRUE(Downloaded);
    // The page lies in dir/, so its own link stays sub/a.html with the fragment kept, while the
    // nested /other/b.html has to climb one folder.
    EXPECT_EQ(NewURL, "sub/a.html#x");
    EXPECT_EQ(Inner, "../other/b.html");
}

TEST(AbstractStripParser, ChangedSettingsApplyToTheNextLink) {
    TFastStripParser Rewriter;
    TStripSite Site(Rewriter);
    Site.Find("");
    std::string NewURL;
    bool Downloaded = false;
    // Clears the earlier reports first, so the front entry belongs to this link; an empty
    // TFoundLink means that nothing was reported.
    const auto Report = [&](const std::string& Link) {
        Site.Found.clear();
        Rewriter.TranslateURL(Link, "", TDocumentKind::Page, 0, NewURL, Downloaded);
        return Site.Found.empty() ? TFoundLink{} : Site.Found.front();
    };
    EXPECT_EQ(Report("a.html").LocalName, Site.Root + "a.html");
    Rewriter.PageURL = "http://site.test/dir/page.html";
    EXPECT_EQ(Report("a.html").URL, "http://site.test/dir/a.html");
    // A base address takes precedence over the page's own address, until it is cleared below.
    Rewriter.BaseHref = "http://site.test/base/";
    EXPECT_EQ(Report("a.html").URL, "http://site.test/base/a.html");
    Rewriter.BaseHref.clear();
    Rewriter.SetRemoteRoot("http://site.test/dir/");
    EXPECT_EQ(Report("a.html").LocalName, Site.Root + "a.html");
    Rewriter.SetLocalRoot(Site.Root + "copy/");
    EXPECT_EQ(Report("a.html").LocalName, Site.Root + "copy/a.html");
    // Without a site folder nothing can be stored, so nothing is reported.
    Rewriter.SetLocalRoot("");
    EXPECT_EQ(Report("b.html"), TFoundLink{});
}

} // namespace
