/*
 * Runs generated pages through repeated rewrites and checks properties that must hold for whole
 * pages instead of comparing fixed outputs. TStoredSite answers the parser's question whether a
 * file is stored with IsStored, which depends on the address alone, so a second pass gets the same
 * answers as the first. On that basis a stored page must survive another rewrite unchanged, still
 * name its original addresses and stay inside the site folder. The last test checks a large page
 * and what the parser holds afterwards.
 */
#include "foundation/GlobalOptions.h"
#include "foundation/PathContainment.h"
#include "foundation/TextScan.h"
#include "parsing/FastStripParser.h"
#include "tests/parsing/StripTestSupport.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::FixturePage;
using testsupport::PageCount;
using testsupport::PageName;
using testsupport::TFoundLink;
using testsupport::TStripSite;

// The owner's answer: a fixed, mixed selection of the files counts as stored.
bool IsStored(const std::string& URL) {
    // Lets a test name a file that is certain not to be stored.
    if (URL.find("missing") != std::string::npos)
        return false;
    // Two of the three remainders count as stored. For p1.html at the top of the site the bytes
    // sum to 2222, and 2222 % 3 is 2, so it is stored.
    unsigned Sum = 0;
    for (char C : URL)
        Sum += static_cast<unsigned char>(C);
    return Sum % 3 != 0;
}

// A set drops order and repeats, so only which addresses are named is compared.
std::set<std::string> URLsOf(const std::vector<TFoundLink>& Found) {
    std::set<std::string> URLs;
    for (const TFoundLink& Link : Found)
        URLs.insert(Link.URL);
    return URLs;
}

// Sets its own answer after the base constructor has run, so the Downloaded list plays no part
// here. The callback holds a pointer to this object, so the parser must not translate links once
// the site is gone.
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
    // Spans the loop, in which the global level is set directly.
    const testsupport::TDialProtectionLevel Guard(0);
    for (int32_t Level = 0; Level <= 4; ++Level) {
        DialProtection = Level;
        TFastStripParser Rewriter;
        TStoredSite Site(Rewriter);
        for (int I = 0; I < PageCount; ++I) {
            const std::string Original = FixturePage(I);
            const std::string First = Site.Rewrite(Original, PageName(I));
            // Without a real change in the first pass, the equality below would prove nothing.
            ASSERT_NE(First, Original);
            const std::string Second = Site.Rewrite(First, PageName(I));
            EXPECT_EQ(Second, First) << "level " << Level << " page " << PageName(I);
            // The stored copy still names every address the original did.
            EXPECT_EQ(URLsOf(Site.Find(First, PageName(I))),
                      URLsOf(Site.Find(Original, PageName(I))))
                << "level " << Level << " page " << PageName(I);
        }
        // Translated has gathered the names from every page and pass of this level.
        for (const std::string& Name : Site.Translated)
            EXPECT_TRUE(IsPathInsideFolder(Name, Site.Root)) << Name;
    }
}

TEST(FastStripSiteTest, TotalProtectionDefusesEachLinkOnce) {
    const testsupport::TDialProtectionLevel Guard(0);
    // Two links are unstored and one is stored, so exactly two need the confirmation script.
    DialProtection = 4;
    TFastStripParser Rewriter;
    TStoredSite Site(Rewriter);
    const std::string Page = "<a href=\"missing1.html\">a</a><a href=\"missing2.html\">b</a>"
                             "<a href=\"p1.html\">c</a>";
    std::string Stored = Site.Rewrite(Page);
    // Four passes in all; a script added again on each pass would raise the count.
    for (int Run = 0; Run < 3; ++Run)
        Stored = Site.Rewrite(Stored);
    size_t Count = 0;
    for (size_t At = Stored.find("onclick="); At != std::string::npos;
         At = Stored.find("onclick=", At + 1))
        ++Count;
    EXPECT_EQ(Count, 2u) << Stored;
}

TEST(FastStripSiteTest, NoLocalNameOutsideTheSiteFolder) {
    TFastStripParser Rewriter;
    TStoredSite Site(Rewriter);
    for (int I = 0; I < PageCount; ++I) {
        for (const TFoundLink& Link : Site.Find(FixturePage(I), PageName(I))) {
            EXPECT_TRUE(IsPathInsideFolder(Link.LocalName, Site.Root)) << Link.LocalName;
            // Parent steps must be resolved before an address is reported.
            EXPECT_EQ(Link.URL.find(".."), std::string::npos) << Link.URL;
            EXPECT_TRUE(AsciiStartsText(Link.URL, "http://")) << Link.URL;
        }
    }
}

// A page larger than one written piece and than the parser's record pool:
// it comes out as its parts would, and the parser does not hold it after.
TEST(FastStripSiteTest, AHugePageIsRewrittenWholeAndNotKept) {
    TFastStripParser Rewriter;
    TStoredSite Site(Rewriter);
    const std::string Head = "<html><body>\n";
    const std::string Tail = "</body></html>\n";
    const std::string Block = "<p class=entry><a href=\"page1.html\">one</a> <a "
                              "href='http://site.test/dir/missing.html'>two</a> <img "
                              "src=img/a.png alt=''></p>\n";
    const std::string Small = Site.Rewrite(Head + Block + Tail, "index.html");
    // The cut below relies on head and tail coming through unchanged; otherwise the lengths
    // subtracted would not fit.
    ASSERT_TRUE(Small.starts_with(Head) && Small.ends_with(Tail)) << Small;
    const std::string Rewritten =
        Small.substr(Head.size(), Small.size() - Head.size() - Tail.size());
    ASSERT_NE(Rewritten, Block);
    // A small page stays in the parser after the rewrite, which makes the zero count after the big
    // one meaningful.
    EXPECT_GT(Rewriter.Parser().Tags.Count(), 0);

    // A block has 127 bytes, so 6000 of them make 762000, well above the 524288 required below.
    constexpr int Blocks = 6000;
    std::string Big = Head;
    std::string Expected = Head;
    for (int I = 0; I < Blocks; ++I) {
        Big += Block;
        Expected += Rewritten;
    }
    Big += Tail;
    Expected += Tail;
    ASSERT_GT(Big.size(), size_t{512} << 10);
    // Blocks do not affect each other, so the expected text is the single rewritten block
    // repeated.
    EXPECT_EQ(Site.Rewrite(Big, "index.html"), Expected);
    EXPECT_EQ(Rewriter.Parser().Tags.Count(), 0);
    EXPECT_TRUE(Rewriter.Parser().Text().empty());
    // Rewritten again over its own copy, it is the same.
    EXPECT_EQ(Site.Rewrite(Big, "index.html"), Expected);
}

} // namespace
