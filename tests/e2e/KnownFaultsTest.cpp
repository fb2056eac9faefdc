// Faults the end-to-end runs show in code outside the end-to-end tests. Each
// test states the sound behaviour and fails until the fault is mended:
//
// - An address in a style sheet (an @import, a url()) is taken in as a file
//   that is never parsed: a style sheet imported by another is neither read
//   for links nor rewritten, so what only it uses is not fetched and its
//   links from the server's root do not work in the copy.

#include "tests/e2e/HarbourSite.h"
#include "tests/support/HttpTestSite.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using e2e::SiteRunner;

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
