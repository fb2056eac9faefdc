#include "tests/e2e/HarbourSite.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using e2e::HarbourSite;
using e2e::SiteRunner;

namespace {

std::set<std::string> AsSet(const std::vector<std::string>& Paths) {
    return {Paths.begin(), Paths.end()};
}

// Copies the fixture, then runs an update of it with the same engine.
struct CopiedSite {
    CopiedSite() : Runner(Engine) {
        // Every stored file is asked for again, not only the pages.
        F.Site.SetQuickUpdate(false);
        Runner.Start(F.Site, TSiteAction::Strip);
        EXPECT_TRUE(Runner.WaitForSites(1));
        FirstServed = F.MainFiles.BodiesServed().size();
        F.MainFiles.ClearCounts();
        F.OtherFiles.ClearCounts();
    }

    void Update() {
        Runner.Start(F.Site, TSiteAction::Update);
        ASSERT_TRUE(Runner.WaitForSites(2));
        EXPECT_EQ(Runner.SitesDone.at(1).EndStatus, TEndStatus::CompleteWorking);
    }

    HarbourSite F;
    TDLEngine Engine;
    SiteRunner Runner;
    std::size_t FirstServed = 0;
};

} // namespace

TEST(EndToEnd, UpdateOfTheUnchangedSiteFetchesNoBodies) {
    CopiedSite C;
    C.Update();
    EXPECT_EQ(C.F.MainFiles.BodiesServed(), std::vector<std::string>{});
    EXPECT_EQ(C.F.OtherFiles.BodiesServed(), std::vector<std::string>{});
    // Every stored file was asked for with its date, and was not modified.
    EXPECT_EQ(static_cast<std::size_t>(C.F.MainFiles.NotModifiedCount()), C.FirstServed);
    EXPECT_EQ(C.F.OtherFiles.NotModifiedCount(), 2);
    EXPECT_EQ(C.F.Site.ChangedPages() + C.F.Site.ChangedFiles(), 0);
    EXPECT_EQ(C.F.Site.NewPages() + C.F.Site.NewFiles(), 0);
    // Parsed again, the copy is as it was: its links still point to the
    // stored files.
    e2e::ExpectCopyAsRecorded(C.F, true);
    EXPECT_EQ(e2e::DanglingLocalLinks(C.F.Folder()), std::vector<std::string>{});
}

TEST(EndToEnd, UpdateFromAServerThatIgnoresTheDateKeepsEveryCopy) {
    CopiedSite C;
    C.F.MainFiles.SetHonourIfModifiedSince(false);
    C.F.OtherFiles.SetHonourIfModifiedSince(false);
    const int Connections = C.F.Main.ConnectionCount();
    C.Update();
    // The dates are compared when the header arrives: each transfer is cut
    // off there, and no file counts as changed.
    EXPECT_EQ(C.F.MainFiles.BodiesServed().size(), C.FirstServed);
    EXPECT_EQ(C.F.MainFiles.NotModifiedCount(), 0);
    EXPECT_EQ(C.F.Site.ChangedPages() + C.F.Site.ChangedFiles(), 0);
    EXPECT_EQ(C.F.Site.NewPages() + C.F.Site.NewFiles(), 0);
    EXPECT_GT(C.F.Main.ConnectionCount() - Connections, 1);
}

TEST(EndToEnd, UpdateFetchesAChangedPageAgainAndStoresWhatItLinksBesideTheOthers) {
    CopiedSite C;
    const char* Later = "Tue, 02 Jan 2024 08:00:00 GMT";
    C.F.MainFiles.Set("/about.html",
                      "<html><body><p>Now with our <a href=\"history.html\">history</a>."
                      "<img src=\"img/lamp.png\"></p></body></html>\n",
                      Later);
    C.F.MainFiles.Set("/history.html",
                      "<html><body><a href=\"about.html\">About</a></body></html>\n", Later);
    C.F.MainFiles.Set("/img/lamp.png", "lamp bytes", Later);
    C.Update();
    EXPECT_EQ(AsSet(C.F.MainFiles.BodiesServed()),
              (std::set<std::string>{"/about.html", "/history.html", "/img/lamp.png"}));
    e2e::ExpectCopyAsRecordedBut(
        C.F,
        {{"about.html", "<html><body><p>Now with our <a href=\"history.html\"  "
                        "siteloomwas=\"history.html\" >history</a>.<img "
                        "src=\"img/lamp.png\"  siteloomwas=\"img/lamp.png\" "
                        "></p></body></html>\n"},
         {"history.html", "<html><body><a href=\"about.html\"  siteloomwas=\"about.html\" "
                          ">About</a></body></html>\n"},
         {"img/lamp.png", "lamp bytes"}},
        true);
    EXPECT_EQ(e2e::DanglingLocalLinks(C.F.Folder()), std::vector<std::string>{});
}
