#include "foundation/GlobalOptions.h"
#include "tests/e2e/HarbourSite.h"
#include "tests/support/FileText.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

using e2e::HarbourSite;
using e2e::SiteRunner;

namespace {

std::set<std::string> AsSet(const std::vector<std::string>& Paths) {
    return {Paths.begin(), Paths.end()};
}

// Where each file of the copy is stored (its inode) and when it was written
// last: a file rewritten, renamed or made anew changes one of them.
struct TStamp {
    ino_t Inode = 0;
    std::int64_t Written = 0; // nanoseconds
    bool operator==(const TStamp&) const = default;
};

std::map<std::string, TStamp> Stamps(const std::string& Folder) {
    std::map<std::string, TStamp> Result;
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder)) {
        const std::string Name = Entry.path().string().substr(Folder.size());
        if (!Entry.is_regular_file() || Name.starts_with("Siteloom/"))
            continue;
        struct stat Info {};
        if (::stat(Entry.path().c_str(), &Info) == 0)
            Result[Name] = {Info.st_ino, Info.st_mtim.tv_sec * 1000000000LL + Info.st_mtim.tv_nsec};
    }
    return Result;
}

// The files of the copy that were written, renamed or made since Before.
std::set<std::string> WrittenSince(const std::map<std::string, TStamp>& Before,
                                   const std::string& Folder) {
    std::set<std::string> Written;
    for (const auto& [Name, Stamp] : Stamps(Folder)) {
        const auto Was = Before.find(Name);
        if (Was == Before.end() || !(Was->second == Stamp))
            Written.insert(Name);
    }
    return Written;
}

// When a name was last made or removed in each folder below the copy's (its
// data folder left out): a file made and removed again changes it. (The
// site folder holds old.html, which redirects: it has no stored copy, so an
// update asks for it without a date and makes its file first.)
std::map<std::string, std::int64_t> FolderStamps(const std::string& Folder) {
    std::map<std::string, std::int64_t> Result;
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder)) {
        struct stat Info {};
        if (Entry.is_directory() && !Entry.path().string().ends_with("/Siteloom") &&
            ::stat(Entry.path().c_str(), &Info) == 0)
            Result[Entry.path().string().substr(Folder.size())] =
                Info.st_mtim.tv_sec * 1000000000LL + Info.st_mtim.tv_nsec;
    }
    return Result;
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

TEST(EndToEnd, UpdateOfTheUnchangedSiteFetchesNoBodiesAndWritesNoFile) {
    CopiedSite C;
    const auto Before = Stamps(C.F.Folder());
    const auto FoldersBefore = FolderStamps(C.F.Folder());
    // While the update ends and its parse begins, the copy stays whole:
    // every file under its own name.
    std::set<std::string> MissingAtParse{"(never checked)"};
    C.Engine.OnAllDownloadsDone = [&](TDLEngine&) {
        MissingAtParse.clear();
        for (const auto& [Name, Stamp] : Before)
            if (!std::filesystem::exists(C.F.Folder() + Name))
                MissingAtParse.insert(Name);
    };
    C.Update();
    EXPECT_EQ(MissingAtParse, std::set<std::string>{});
    EXPECT_EQ(WrittenSince(Before, C.F.Folder()), std::set<std::string>{});
    // Nor was a file made and removed again for an answer without a body.
    EXPECT_EQ(FolderStamps(C.F.Folder()), FoldersBefore);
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

// A page that did not change is written again at the dial-protection level
// set since the copy was made: its link to a page that was not copied
// ("missing.html", answered 404) asks before it goes to the server at level
// 4, and goes there at once at level 0, as in a copy made at that level.
TEST(EndToEnd, AnUpdateWritesUnchangedPagesAtTheDialProtectionLevelSetSince) {
    const auto Protected = [](const std::string& Page) {
        return Page.find("Dial Protect") != std::string::npos;
    };
    for (const auto& [Before, After] : {std::pair{0, 4}, std::pair{4, 0}}) {
        SCOPED_TRACE(std::to_string(Before) + " to " + std::to_string(After));
        const std::int32_t Saved = DialProtection.load();
        DialProtection = Before;
        CopiedSite C;
        const std::string Index = C.F.Folder() + "index.html";
        EXPECT_EQ(Protected(testsupport::ReadFileText(Index)), Before == 4);
        DialProtection = After;
        C.Update();
        DialProtection = Saved;
        EXPECT_EQ(C.F.MainFiles.BodiesServed(), std::vector<std::string>{});
        EXPECT_EQ(Protected(testsupport::ReadFileText(Index)), After == 4);
    }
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
    const auto Before = Stamps(C.F.Folder());
    C.Update();
    // Only what changed is written: the changed page and the files it now
    // links to. No other page links to them, so every other file stays as
    // it was stored.
    EXPECT_EQ(WrittenSince(Before, C.F.Folder()),
              (std::set<std::string>{"about.html", "history.html", "img/lamp.png"}));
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

namespace {

// Every request of both servers gets Answer.
void AnswerEverything(CopiedSite& C, const testsupport::HttpTestResponse& Answer) {
    C.F.Main.Route("/*", Answer);
    C.F.Other.Route("/*", Answer);
}

testsupport::HttpTestResponse Failing(int Status) {
    testsupport::HttpTestResponse Answer = testsupport::HttpTestResponse::Text("down", "text/html");
    Answer.Status = Status;
    return Answer;
}

// A newer version of every file, cut off after a few bytes.
testsupport::HttpTestResponse CutShort() {
    testsupport::HttpTestResponse Answer =
        testsupport::HttpTestResponse::Text("<html><body>a newer page</body></html>", "text/html");
    Answer.Headers.emplace_back("Last-Modified", "Tue, 02 Jan 2024 08:00:00 GMT");
    Answer.CloseAfterBody = 10;
    return Answer;
}

void UpdateAgain(CopiedSite& C) {
    C.Runner.Start(C.F.Site, TSiteAction::Update);
    ASSERT_TRUE(C.Runner.WaitForSites(2));
}

} // namespace

// An update that gets nothing (the server fails, or cuts every answer short)
// leaves the copy browsable as it was: no link goes online.
TEST(EndToEnd, AnUpdateThatGetsNothingKeepsTheCopyAsItWas) {
    struct Case {
        const char* Name;
        testsupport::HttpTestResponse Answer;
    };
    testsupport::HttpTestResponse Closed;
    Closed.Hangup = true;
    const Case Cases[] = {{"500", Failing(500)}, {"closed", Closed}, {"cut short", CutShort()}};
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        CopiedSite C;
        AnswerEverything(C, Each.Answer);
        UpdateAgain(C);
        EXPECT_EQ(C.Runner.SitesDone.at(1).EndStatus, TEndStatus::NotStarted);
        // The copy as recorded (the stop leaves its "Segments.dat" beside).
        EXPECT_EQ(e2e::NormalisedCopy(C.F), e2e::ReadTree(e2e::FixtureFolder() + "expected/copy"));
        EXPECT_EQ(e2e::DanglingLocalLinks(C.F.Folder()), std::vector<std::string>{});
    }
}

// One page of the update arrives cut short: the copy keeps its stored page
// and the links to it.
TEST(EndToEnd, AnUpdateWithOnePageCutShortKeepsTheStoredPage) {
    CopiedSite C;
    testsupport::HttpTestResponse Cut = CutShort();
    C.F.Main.Route("/about.html", Cut);
    UpdateAgain(C);
    EXPECT_EQ(C.Runner.SitesDone.at(1).EndStatus, TEndStatus::CompleteWorking);
    e2e::ExpectCopyAsRecorded(C.F, true);
    EXPECT_EQ(e2e::DanglingLocalLinks(C.F.Folder()), std::vector<std::string>{});
}

// "Delete files no longer on server" trusts no server that seems to have
// lost everything: not when the start page failed, not when most of the
// files it checked answered 404 or 410.
TEST(EndToEnd, AnUpdateWhereMostFilesAreGoneDeletesNothing) {
    struct Case {
        const char* Name;
        bool StartPageServed;
        const char* Reason;
    };
    const Case Cases[] = {{"start page failed", false, "the start page was not fetched"},
                          {"most files gone", true, "checked files answered 404 or 410"}};
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        CopiedSite C;
        C.F.Site.SetDeleteOnUpdate(true);
        AnswerEverything(C, Failing(404));
        if (Each.StartPageServed) {
            const std::string Home =
                testsupport::ReadFileText(e2e::FixtureFolder() + "site/index.html");
            C.F.Main.Route("/", testsupport::HttpTestResponse::Text(Home, "text/html"));
            C.F.Main.Route("/index.html", testsupport::HttpTestResponse::Text(Home, "text/html"));
        }
        UpdateAgain(C);
        EXPECT_EQ(e2e::ReadTree(C.F.Folder()).size(),
                  e2e::ReadTree(e2e::FixtureFolder() + "expected/copy").size());
        const std::string Log = testsupport::ReadFileText(C.F.Folder() + "Siteloom/Strip.log");
        EXPECT_NE(Log.find(Each.Reason), std::string::npos);
    }
}

// A file the server says is gone leaves the copy, into the trash when the
// Recycle option is on.
TEST(EndToEnd, AnUpdateMovesAFileThatIsGoneToTheTrashWhenAsked) {
    CopiedSite C;
    C.F.Site.SetDeleteOnUpdate(true);
    C.F.MainFiles.Remove("/img/diagram.gif");
    const bool Saved = Recycle;
    Recycle = true;
    UpdateAgain(C);
    Recycle = Saved;
    EXPECT_FALSE(std::filesystem::exists(C.F.Folder() + "img/diagram.gif"));
    const char* Data = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(Data, nullptr);
    EXPECT_TRUE(std::filesystem::exists(std::string(Data) + "/Trash/files/diagram.gif"));
}
