#include "tests/e2e/HarbourSite.h"
#include "tests/support/HttpTestSite.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using e2e::HarbourSite;
using e2e::SiteRunner;

namespace {

bool Served(const std::vector<std::string>& Paths, const std::string& Path) {
    return std::find(Paths.begin(), Paths.end(), Path) != Paths.end();
}

// A full copy of the fixture, with the checks every variant shares: the
// exact files, their rewritten bytes, and local links that all resolve.
void CopyAndCheck(HarbourSite& F) {
    TDLEngine Engine;
    SiteRunner Runner(Engine);
    Runner.Start(F.Site, TSiteAction::Strip);
    ASSERT_TRUE(Runner.WaitForSites(1));
    EXPECT_EQ(Runner.SitesDone.at(0).EndStatus, TEndStatus::CompleteWorking);
    e2e::ExpectCopyAsRecorded(F);
    EXPECT_EQ(e2e::DanglingLocalLinks(F.Folder()), std::vector<std::string>{});

    const std::vector<std::string> Paths = F.MainFiles.BodiesServed();
    // Every file once (the login's own request got the challenge); chains
    // of pages are followed to the link depth only.
    for (const std::string& Path : Paths)
        EXPECT_EQ(std::count(Paths.begin(), Paths.end(), Path), 1) << Path;
    EXPECT_TRUE(Served(Paths, "/deep/level2.html"));
    EXPECT_FALSE(Served(Paths, "/deep/level3.html"));
    EXPECT_FALSE(Served(Paths, "/docs/api/classes.html"));
    // The login and the cookie reached the pages that need them.
    EXPECT_TRUE(Served(Paths, "/private/minutes.html"));
    EXPECT_TRUE(Served(Paths, "/shop/cart.html"));
    // One page of the partner site and what it shows, nothing it links to.
    const std::vector<std::string> Partner = F.OtherFiles.BodiesServed();
    EXPECT_TRUE(Served(Partner, "/ext/page.html"));
    EXPECT_TRUE(Served(Partner, "/ext/badge.png"));
    EXPECT_FALSE(Served(Partner, "/ext/more.html"));
    // The login is never sent to the partner's server.
    for (const auto& Request : F.Other.Requests())
        EXPECT_FALSE(Request.HasHeader("Authorization")) << Request.Path;
}

} // namespace

TEST(EndToEnd, CopiesTheFixtureSiteExactly) {
    HarbourSite F;
    CopyAndCheck(F);
}

TEST(EndToEnd, CopiesTheSameFixtureOverTls) {
    HarbourSite F(true);
    CopyAndCheck(F);
}

// A style sheet that another imports is read for links and rewritten like
// the one a page names: what only it uses is fetched, and its address from
// the server's root works in the copy.
TEST(EndToEnd, ImportedStyleSheetIsReadAndRewritten) {
    testsupport::HttpTestServer Server;
    testsupport::HttpTestSite Files(Server);
    Files.Set("/index.html", "<html><head><link rel=\"stylesheet\" href=\"style/main.css\">"
                             "</head><body></body></html>\n");
    Files.Set("/style/main.css", "@import \"base.css\";\n");
    Files.Set("/style/base.css", ".logo { background: url('/img/logo.png'); }\n"
                                 ".wave { background: url(../img/wave.png); }\n");
    Files.Set("/img/logo.png", "logo");
    Files.Set("/img/wave.png", "wave");
    const std::string Folder = testsupport::MakeTempFolder("styles");
    TSite Site(nullptr, 1);
    Site.SetName("Styles");
    Site.SetFolder(Folder);
    Site.SetStartURL(Server.Url("/index.html"));
    TDLEngine Engine;
    SiteRunner Runner(Engine);
    Runner.Start(Site, TSiteAction::Strip);
    ASSERT_TRUE(Runner.WaitForSites(1));
    EXPECT_TRUE(std::filesystem::exists(Folder + "img/wave.png"));
    EXPECT_EQ(e2e::ReadTree(Folder)["style/base.css"],
              ".logo { background: url('../img/logo.png'); }\n"
              ".wave { background: url(../img/wave.png); }\n");
    EXPECT_EQ(e2e::DanglingLocalLinks(Folder), std::vector<std::string>{});
}
