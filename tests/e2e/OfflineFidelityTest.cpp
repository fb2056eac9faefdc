// Copies of sites shaped like generated documentation: every link that works
// online works offline, and nothing is fetched or left behind that is not a
// file of the site.
#include "tests/e2e/HarbourSite.h"
#include "tests/support/HttpTestSite.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

using e2e::SiteRunner;

namespace {

namespace fs = std::filesystem;

std::set<std::string> Paths(const std::map<std::string, std::string>& Tree) {
    std::set<std::string> Names;
    for (const auto& [Name, Text] : Tree)
        Names.insert(Name);
    return Names;
}

// Folders of the copy that hold nothing.
std::vector<std::string> EmptyFolders(const std::string& Folder) {
    std::vector<std::string> Empty;
    for (const auto& Entry : fs::recursive_directory_iterator(Folder))
        if (Entry.is_directory() && fs::is_empty(Entry.path()))
            Empty.push_back(Entry.path().lexically_relative(Folder).string());
    return Empty;
}

// Copies the site at Start into a fresh folder with the engine; the folder.
std::string Copy(const std::string& Start, TSite& Site, TSiteAction Action = TSiteAction::Strip) {
    const e2e::ProgramPages Pages;
    if (Site.Folder().empty()) {
        Site.SetName("Docs");
        Site.SetFolder(testsupport::MakeTempFolder("docs"));
        Site.SetStartURL(Start);
    }
    TDLEngine Engine;
    SiteRunner Runner(Engine);
    Runner.Start(Site, Action);
    EXPECT_TRUE(Runner.WaitForSites(1));
    EXPECT_EQ(Runner.SitesDone.at(0).EndStatus, TEndStatus::CompleteWorking);
    return Site.Folder();
}

std::vector<std::string> RequestedPaths(const testsupport::HttpTestServer& Server) {
    std::vector<std::string> Requested;
    for (const auto& Request : Server.Requests())
        Requested.push_back(Request.Path);
    return Requested;
}

// A documentation build in the style of Sphinx: breadcrumbs that refer to
// their own page with an empty reference, a search index script full of
// file names and regular expressions, and a folder without an index that
// the server refuses.
TEST(OfflineFidelity, SphinxStyleSiteCopiesExactlyAndBrowsesOffline) {
    testsupport::HttpTestServer Server;
    testsupport::HttpTestSite Files(Server);
    const std::string Crumbs = "<div class=crumbs><a href=\"\">here</a></div>";
    Files.Set("/index.html", "<html><head><link rel=stylesheet href=\"_static/basic.css\">"
                             "<script src=\"_static/searchtools.js\"></script></head><body>" +
                                 Crumbs + "<a href=\"api/module.html\">API</a></body></html>\n");
    Files.Set("/api/module.html",
              "<html><body>" + Crumbs +
                  "<a href=\"../index.html\">Home</a><img src=\"../_static/logo.png\"></body>"
                  "</html>\n");
    Files.Set("/_static/basic.css", "a{b:url()}div.crumbs{background:url(crumb.png)}\n");
    Files.Set("/_static/crumb.png", "crumb");
    Files.Set("/_static/logo.png", "logo");
    Files.Set("/_static/searchtools.js",
              "var Search = {filenames: [\"index.html\", \"api/module.html\"],\n"
              "  comment: \") (IE 9 only, trac-12537)\",\n"
              "  rquickExpr: \"^(?:\\\\s*(<[\\\\w\\\\W]+>)[^>]*|#([\\\\w-]+))$\",\n"
              "  replace: \"_$1  };\", group: \"(?:x|y)?a.js\"};\n");
    const auto Forbidden = testsupport::HttpTestResponse::Text("no index", "text/html");
    for (const char* Folder : {"/api/", "/_static/"}) {
        auto Refused = Forbidden;
        Refused.Status = 403;
        Server.Route(Folder, Refused);
    }
    TSite Site(nullptr, 1);
    const std::string Folder = Copy(Server.Url("/index.html"), Site);

    const std::map<std::string, std::string> Tree = e2e::ReadTree(Folder);
    EXPECT_EQ(Paths(Tree), (std::set<std::string>{"index.html", "api/module.html",
                                                  "_static/basic.css", "_static/crumb.png",
                                                  "_static/logo.png", "_static/searchtools.js"}));
    // The empty references stay the page itself, and nothing was asked for
    // them or for the texts of the scripts.
    EXPECT_NE(Tree.at("api/module.html").find(Crumbs), std::string::npos);
    EXPECT_NE(Tree.at("index.html").find(Crumbs), std::string::npos);
    EXPECT_EQ(Tree.at("_static/basic.css"), "a{b:url()}div.crumbs{background:url(crumb.png)}\n");
    for (const std::string& Path : RequestedPaths(Server)) {
        EXPECT_FALSE(Path.ends_with("/")) << Path;
        EXPECT_EQ(Path.find_first_of(" ()$%{}"), std::string::npos) << Path;
    }
    EXPECT_EQ(e2e::DanglingLocalLinks(Folder), std::vector<std::string>{});
    EXPECT_EQ(EmptyFolders(Folder), std::vector<std::string>{});
}

// A documentation build in the style of Doxygen: the menu is built by a
// script, and the pages it names are reached only through it.
TEST(OfflineFidelity, PagesNamedByAScriptMenuAreReadForLinks) {
    testsupport::HttpTestServer Server;
    testsupport::HttpTestSite Files(Server);
    Files.Set("/index.html", "<html><head><script src=\"menudata.js\"></script></head>"
                             "<body><div id=main-nav></div></body></html>\n");
    Files.Set("/menudata.js", "var menudata={children:[\n"
                              "{text:\"Main Page\",url:\"index.html\"},\n"
                              "{text:\"Files\",url:\"files.html\"},\n"
                              "{text:\"Search\",url:\"search.php\"}]}\n");
    Files.Set("/files.html", "<html><body><a href=\"file_a.html\">a.c</a>"
                             "<img src=\"doxygen.png\"></body></html>\n");
    Files.Set("/file_a.html", "<html><body><a href=\"files.html\">Files</a></body></html>\n");
    Files.Set("/doxygen.png", "png");
    // A page known as a page only by its answer's type (stored as ".html").
    Files.Set("/search.php", "<html><body><img src=\"search.png\"></body></html>\n",
              testsupport::HttpTestSite::DefaultDate, "text/html");
    Files.Set("/search.png", "png");
    TSite Site(nullptr, 1);
    const std::string Folder = Copy(Server.Url("/index.html"), Site);

    EXPECT_EQ(Paths(e2e::ReadTree(Folder)),
              (std::set<std::string>{"index.html", "menudata.js", "files.html", "file_a.html",
                                     "doxygen.png", "search.html", "search.png"}));
    EXPECT_EQ(e2e::DanglingLocalLinks(Folder), std::vector<std::string>{});
    EXPECT_EQ(EmptyFolders(Folder), std::vector<std::string>{});
}

// A first address that redirects moves the site to its target, as if the
// user had typed the target: the pages beside it are inside the site, and
// the style sheets' pictures are found in the copy.
TEST(OfflineFidelity, ARedirectedStartAddressCopiesAsItsTarget) {
    testsupport::HttpTestServer Server;
    testsupport::HttpTestSite Files(Server);
    Server.Route("/cookie/set",
                 testsupport::HttpTestResponse::Redirect(302, "/cookie/lmdb/index.html"));
    Files.Set("/cookie/lmdb/index.html",
              "<html><head><link rel=stylesheet href=\"_static/s.css\"></head>"
              "<body><a href=\"next.html\">next</a></body></html>\n");
    Files.Set("/cookie/lmdb/next.html", "<html><body>next</body></html>\n");
    Files.Set("/cookie/lmdb/_static/s.css",
              "p{background:url(bg.png)} h1{background:url(../h.png)}\n");
    Files.Set("/cookie/lmdb/_static/bg.png", "bg");
    Files.Set("/cookie/lmdb/h.png", "h");
    Server.Route("/moved/index.html", testsupport::HttpTestResponse::Redirect(301, "/docs/"));
    Files.Set("/docs/index.html",
              "<html><head><link rel=stylesheet href=\"s.css\"></head><body>"
              "<a href=\"a.html\">a</a><a href=\"b.html\">b</a></body></html>\n");
    Files.Set("/docs/a.html", "<html><body><a href=\"b.html\">b</a></body></html>\n");
    Files.Set("/docs/b.html", "<html><body><img src=\"i.png\"></body></html>\n");
    Files.Set("/docs/i.png", "i");
    Files.Set("/docs/s.css", "body{background:url(i.png)}\n");

    TSite Cookie(nullptr, 1);
    const std::string CookieCopy = Copy(Server.Url("/cookie/set"), Cookie);
    const std::map<std::string, std::string> CookieTree = e2e::ReadTree(CookieCopy);
    EXPECT_EQ(Paths(CookieTree), (std::set<std::string>{"index.html", "next.html", "_static/s.css",
                                                        "_static/bg.png", "h.png"}));
    EXPECT_EQ(CookieTree.at("_static/s.css"),
              "p{background:url(bg.png)} h1{background:url(../h.png)}\n");
    EXPECT_EQ(e2e::DanglingLocalLinks(CookieCopy), std::vector<std::string>{});

    TSite Moved(nullptr, 2);
    const std::string MovedCopy = Copy(Server.Url("/moved/index.html"), Moved);
    // Every file of the target's folder, in the site folder itself, the
    // target's index page under the start address's own name.
    EXPECT_EQ(Paths(e2e::ReadTree(MovedCopy)),
              (std::set<std::string>{"index.html", "a.html", "b.html", "i.png", "s.css"}));
    EXPECT_EQ(e2e::DanglingLocalLinks(MovedCopy), std::vector<std::string>{});
}

// The report of an update lists what the update fetched, not every file the
// copy holds.
TEST(OfflineFidelity, TheReportOfAnUpdateListsWhatItFetched) {
    testsupport::HttpTestServer Server;
    testsupport::HttpTestSite Files(Server);
    Files.Set("/index.html",
              "<html><body><img src=\"a.png\"><a href=\"p.html\">p</a></body></html>\n");
    Files.Set("/p.html", "<html><body>p</body></html>\n");
    Files.Set("/a.png", "a");
    TSite Site(nullptr, 1);
    const std::string Folder = Copy(Server.Url("/index.html"), Site);
    const std::string Report = Folder + "Siteloom/whatsnew.html";
    EXPECT_NE(e2e::ReadTree(Folder, true).at("Siteloom/whatsnew.html").find(">a.png<"),
              std::string::npos);

    Files.Set("/p.html", "<html><body>p changed</body></html>\n", "Tue, 02 Jan 2024 00:00:00 GMT");
    Copy(Server.Url("/index.html"), Site, TSiteAction::Update);
    const std::string Updated = e2e::ReadTree(Folder, true).at("Siteloom/whatsnew.html");
    EXPECT_NE(Updated.find(">p.html<"), std::string::npos) << Updated;
    EXPECT_EQ(Updated.find(">a.png<"), std::string::npos) << Updated;
    EXPECT_EQ(Updated.find(">index.html<"), std::string::npos) << Updated;
    EXPECT_EQ(Site.ChangedPages(), 1);
    EXPECT_EQ(Site.NewFiles() + Site.ChangedFiles() + Site.NewPages(), 0);
}

} // namespace
