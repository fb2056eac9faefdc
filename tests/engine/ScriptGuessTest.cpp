// Names found in scripts are guesses: requested only when they may be files
// of the site, and no longer once a script's first guesses all failed.
#include "tests/engine/DLEngineFixture.h"
#include "tests/support/HttpTestSite.h"

#include "sites/ReportTables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

using namespace testsupport;

namespace {

namespace fs = std::filesystem;

fs::path GuessSiteFolder() {
    const char* Data = std::getenv("TARNWICK_TEST_DATA");
    const fs::path Root =
        Data != nullptr ? fs::path(Data) : fs::path(__FILE__).parent_path().parent_path() / "data";
    return Root / "guesses";
}

// The path of every file below Folder as the site serves it.
std::set<std::string> PathsOf(const fs::path& Folder) {
    std::set<std::string> Paths;
    for (const auto& Entry : fs::recursive_directory_iterator(Folder))
        if (Entry.is_regular_file())
            Paths.insert("/" + fs::relative(Entry.path(), Folder).generic_string());
    return Paths;
}

int RequestsBelow(const HttpTestServer& Server, const std::string& Prefix) {
    int Count = 0;
    for (const HttpTestRequest& Request : Server.Requests())
        if (Request.Path.starts_with(Prefix))
            ++Count;
    return Count;
}

} // namespace

// A site as Sphinx and Doxygen write them: a search index and settings whose
// strings name documents, sources and suffixes, and a menu whose entries name
// pages with fragments.
TEST(ScriptGuesses, OnlyFilesOfTheSiteAreRequestedAndTheMenusPagesAreCopied) {
    EngineFixture F;
    HttpTestSite Web(F.Server);
    Web.AddFolder(GuessSiteFolder().string());
    TSite& Site = F.NewSite("Guesses");
    F.Engine->SetThreadCount(4);
    F.Engine->AddSite(Site, TSiteAction::Strip, false, false);
    ASSERT_TRUE(F.WaitForDone(1));

    std::set<std::string> Files = PathsOf(GuessSiteFolder());
    Files.insert("/");
    for (const HttpTestRequest& Request : F.Server.Requests())
        EXPECT_TRUE(Files.contains(Request.Path)) << Request.Path;
    for (const char* Page :
         {"index.html", "intro.html", "search.html", "files.html", "globals.html", "globals_d.html",
          "globals_z.html", "globals_defs.html"})
        EXPECT_TRUE(fs::exists(Site.Folder() + Page)) << Page;
    // The pictures of the search box that the menu's script writes.
    for (const char* Picture : {"search/mag_sel.png", "search/close.png"})
        EXPECT_TRUE(fs::exists(Site.Folder() + Picture)) << Picture;
}

TEST(ScriptGuesses, AScriptWhoseGuessesAllFailIsGivenUpAndNoErrorOfTheSite) {
    EngineFixture F;
    std::string Missing = "var pictures = [";
    std::string Found = "var icons = [";
    for (int I = 0; I < 30; ++I) {
        Missing += "'img/n" + std::to_string(I) + ".png', ";
        Found += "\"icons/i" + std::to_string(I) + ".png\", ";
    }
    F.Server.Route(
        "/",
        HttpTestResponse::Text(
            "<script src=\"missing.js\"></script><script src=\"found.js\"></script>", "text/html"));
    F.Server.Route("/missing.js", HttpTestResponse::Text(Missing + "];", "text/javascript"));
    F.Server.Route("/found.js", HttpTestResponse::Text(Found + "];", "text/javascript"));
    // Of the second script's names only the first is a file of the site.
    F.Server.Route("/icons/i0.png", HttpTestResponse::Text("PNG", "image/png"));
    F.Server.Route("/favicon.ico", HttpTestResponse::Text("ICO", "image/x-icon"));
    TSite& Site = F.NewSite("Given up");
    F.Engine->SetThreadCount(4);
    F.Engine->AddSite(Site, TSiteAction::Strip, false, false);
    ASSERT_TRUE(F.WaitForDone(1));

    EXPECT_EQ(RequestsBelow(F.Server, "/img/"), TGuessLedger::MaxFailures);
    // A script one of whose names was a file has all its names taken.
    EXPECT_EQ(RequestsBelow(F.Server, "/icons/"), 30);
    EXPECT_TRUE(fs::exists(Site.Folder() + "icons/i0.png"));

    // The failures are in the run log, not among the site's errors.
    const std::string Log = ReadFileText(EngineFixture::DataFolder(Site) + "Strip.log");
    EXPECT_NE(Log.find("Guess not found: " + F.Server.Url("/img/n0.png")), std::string::npos);
    EXPECT_NE(Log.find("Names in " + F.Server.Url("/missing.js") + " no longer taken"),
              std::string::npos);
    TDiskFileList Stored(Site.OldFolder(), Site.Folder());
    Stored.LoadFromFile(EngineFixture::DataFolder(Site) + "FileList.cfg", {});
    EXPECT_TRUE(AllFilesFetched(Stored));
}

// A name that only scripts hold stays a guess, however many scripts hold
// it; once a link names it, it is a file of the site, and its failure a
// broken link.
TEST(ScriptGuesses, ANameALinkHoldsTooIsNoGuess) {
    for (const bool Linked : {false, true}) {
        SCOPED_TRACE(Linked ? "a link names it too" : "only scripts name it");
        EngineFixture F;
        F.Server.Route("/", HttpTestResponse::Text("<script>var a = 'gone.png';</script>"
                                                   "<script src=\"other.js\"></script>"
                                                   "<a href=\"next.html\">next</a>",
                                                   "text/html"));
        F.Server.Route("/other.js",
                       HttpTestResponse::Text("var b = \"gone.png\";", "text/javascript"));
        F.Server.Route("/next.html", HttpTestResponse::Text(
                                         Linked ? "<img src=\"gone.png\">" : "next", "text/html"));
        F.Server.Route("/favicon.ico", HttpTestResponse::Text("ICO", "image/x-icon"));
        TSite& Site = F.NewSite(Linked ? "Linked" : "Guessed");
        F.Engine->SetThreadCount(1);
        F.Engine->AddSite(Site, TSiteAction::Strip, false, false);
        ASSERT_TRUE(F.WaitForDone(1));

        EXPECT_EQ(RequestsBelow(F.Server, "/gone.png"), 1);
        TDiskFileList Stored(Site.OldFolder(), Site.Folder());
        Stored.LoadFromFile(EngineFixture::DataFolder(Site) + "FileList.cfg", {});
        EXPECT_EQ(AllFilesFetched(Stored), !Linked);
    }
}
