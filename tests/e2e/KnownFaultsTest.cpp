// Faults the end-to-end runs show in code outside the end-to-end tests. Each
// test states the sound behaviour and fails until the fault is mended:
//
// - An update or a continue clears the site's remote root when it starts and
//   sets it again only for the first record of an empty list or after a
//   fetched file. Until then the link finder and the parse take the start
//   address itself ("http://host/index.html") as the root: a page found in
//   the run is stored in a folder named after the host and port, as if it
//   came from another server, and after an update that fetched nothing the
//   parse writes links to stored files as absolute addresses.
// - An address in a style sheet (an @import, a url()) is taken in as a file
//   that is never parsed: a style sheet imported by another is neither read
//   for links nor rewritten, so what only it uses is not fetched and its
//   links from the server's root do not work in the copy.

#include "tests/e2e/HarbourSite.h"
#include "tests/support/EventLoop.h"
#include "tests/support/HttpTestSite.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

using e2e::HarbourSite;
using e2e::SiteRunner;
using namespace std::chrono_literals;

namespace {

struct CopiedSite {
    CopiedSite() : Runner(Engine) {
        F.Site.SetQuickUpdate(false);
        Runner.Start(F.Site, TSiteAction::Strip);
        EXPECT_TRUE(Runner.WaitForSites(1));
    }

    void Update() {
        Runner.Start(F.Site, TSiteAction::Update);
        ASSERT_TRUE(Runner.WaitForSites(2));
    }

    HarbourSite F;
    TDLEngine Engine;
    SiteRunner Runner;
};

} // namespace

TEST(EndToEndFault, UpdateOfTheUnchangedSiteLeavesTheCopyAsItWas) {
    CopiedSite C;
    C.Update();
    e2e::ExpectCopyAsRecorded(C.F, true);
    EXPECT_EQ(e2e::DanglingLocalLinks(C.F.Folder()), std::vector<std::string>{});
}

TEST(EndToEndFault, UpdateStoresANewPageBesideTheOthers) {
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

TEST(EndToEndFault, ContinuedRunEndsWithTheRecordedCopy) {
    HarbourSite F;
    F.MainFiles.SetDelay(20ms);
    TDLEngine Engine;
    Engine.SetThreadCount(2);
    SiteRunner Runner(Engine);
    Runner.Start(F.Site, TSiteAction::Strip);
    ASSERT_TRUE(testsupport::RunEventLoopUntil([&] { return Runner.FilesDone >= 12; }, 30s));
    Engine.QuickPauseAll();
    ASSERT_TRUE(Runner.WaitForSites(1));
    F.MainFiles.SetDelay(0ms);
    Runner.Start(F.Site, TSiteAction::ContinueStrip);
    ASSERT_TRUE(Runner.WaitForSites(2));
    e2e::ExpectCopyAsRecorded(F, true);
    EXPECT_EQ(e2e::DanglingLocalLinks(F.Folder()), std::vector<std::string>{});
}

TEST(EndToEndFault, ImportedStyleSheetIsReadAndRewritten) {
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
