#include "engine/parse/RunRewrite.h"
#include "engine/parse/PageLinks.h"
#include "engine/parse/SiteParse.h"
#include "sites/DiskFileList.h"
#include "tests/engine/DLEngineFixture.h"
#include "tests/engine/ParseSiteSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

using namespace testsupport;

namespace {

HttpTestResponse Page(const std::string& Body) {
    return HttpTestResponse::Text(Body, "text/html");
}

HttpTestResponse Late(HttpTestResponse Response, int Milliseconds) {
    Response.Delay = std::chrono::milliseconds(Milliseconds);
    return Response;
}

bool Exists(const std::string& Path) {
    return std::filesystem::exists(Path);
}

// A site whose pages arrive at once but for a slow file the start page links
// to, a redirect whose target comes late and a page that fails late.
struct SlowFileSite : EngineFixture {
    SlowFileSite() {
        Server.Route("/", Page("<a href=\"a.html\">a</a><a href=\"slow.html\">s</a>"
                               "<a href=\"c.html\">c</a><a href=\"d.html\">d</a>"));
        // Written as absolute addresses, so that the rewritten form differs.
        Server.Route("/a.html", Page("<a href=\"" + Server.Url("/b.html") + "\">b</a>"));
        Server.Route("/b.html", Page("<a href=\"" + Server.Url("/a.html") + "\">a</a>"));
        Server.Route("/slow.html", Late(Page("<p>slow</p>"), 4000));
        Server.Route("/c.html", Page("<a href=\"" + Server.Url("/moved.html") + "\">m</a>"));
        Server.Route("/moved.html", HttpTestResponse::Redirect(302, Server.Url("/late.html")));
        Server.Route("/late.html", Late(Page("<p>late</p>"), 1500));
        Server.Route("/d.html", Page("<a href=\"" + Server.Url("/gone.html") + "\">g</a>"));
        HttpTestResponse Gone = Page("gone");
        Gone.Status = 404;
        Server.Route("/gone.html", Late(Gone, 1500));
        Engine->SetThreadCount(4);
    }

    std::string File(const std::string& Name) const { return Sites.front()->Folder() + Name; }
};

} // namespace

// A page whose links all have their results is rewritten into place while
// another file still transfers, and the parse after the run keeps that copy
// as it is; a page whose link's answer changed after its rewrite (a redirect
// whose target arrived later) and one whose link target failed late end with
// the links the finished list gives.
TEST(RunRewrite, PagesAreRewrittenWhileTransfersRunAndEndWithTheFinalLinks) {
    SlowFileSite F;
    TSite& Site = F.NewSite("Slow");
    F.Engine->AddSite(Site, TSiteAction::Strip, false, false);

    ASSERT_TRUE(RunEventLoopUntil([&] { return Exists(F.File("a.html")) || !F.Done.empty(); }));
    ASSERT_EQ(F.AllDone, 0) << "no page was rewritten while the slow file transferred";
    const std::string During = ReadFileText(F.File("a.html"));
    EXPECT_NE(During.find("href=\"b.html\""), std::string::npos) << During;
    // Its ".temp" copy stays until the parse has checked the rewrite.
    EXPECT_TRUE(Exists(F.File("a.html.temp")));
    const std::optional<TFileIdentity> Written = TFileIdentity::Of(F.File("a.html"));
    ASSERT_TRUE(Written);

    ASSERT_TRUE(F.WaitForDone(1));
    EXPECT_EQ(F.Done[0].EndStatus, TEndStatus::CompleteWorking);
    EXPECT_EQ(ReadFileText(F.File("a.html")), During);
    EXPECT_EQ(TFileIdentity::Of(F.File("a.html")), Written) << "a.html was written again";
    EXPECT_NE(ReadFileText(F.File("b.html")).find("href=\"a.html\""), std::string::npos);
    EXPECT_NE(ReadFileText(F.File("index.html")).find("href=\"slow.html\""), std::string::npos);
    EXPECT_NE(ReadFileText(F.File("c.html")).find("href=\"late.html\""), std::string::npos)
        << ReadFileText(F.File("c.html"));
    EXPECT_NE(ReadFileText(F.File("d.html")).find("href=\"" + F.Server.Url("/gone.html") + "\""),
              std::string::npos)
        << ReadFileText(F.File("d.html"));
    for (const char* Name : {"index.html", "a.html", "b.html", "c.html", "d.html", "late.html"})
        EXPECT_FALSE(Exists(F.File(std::string(Name) + ".temp"))) << Name;
}

namespace {

// A copy of http://site.test/ as a run leaves it, built by hand: pages
// fetched into their ".temp" copies, with records added and stored while
// their pages are rewritten ahead.
struct HandRun {
    HandRun()
        : Folder(MakeTempFolder("ahead") + "site/"), List("", Folder),
          Settings(testsupport::FixtureSettings(Folder)) {
        std::filesystem::create_directories(Folder + "Siteloom");
        Settings.NextToParse = 0;
    }

    int Fetched(const std::string& Name, const std::string& Body) {
        WriteFileText(Folder + Name + ".temp", Body);
        const int Position =
            List.AddFile("http://site.test/" + Name, "", Folder + Name, 0, 0, 0, -1, "", 0);
        Store(Position);
        return Position;
    }

    int Listed(const std::string& Name) {
        return List.AddFile("http://site.test/" + Name, "", Folder + Name, 1, 0, 0, 0, "", 0);
    }

    void Store(int Position) {
        auto Item = List.GetItem(Position);
        Item->SetFileType("text/html");
        Item->SetStatus(TDownloadState::Success);
        Item->SetFileOnDisk(true);
        List.ReleaseItem(Item);
    }

    std::string Page(const std::string& Name) const { return ReadFileText(Folder + Name); }

    void Parse(std::shared_ptr<TRunRewrite> Rewrite) {
        TSiteData Job(nullptr, List, TSiteAction::Strip, 1, Settings);
        Job.Rewritten = std::move(Rewrite);
        testsupport::TRecordedProgress Progress(&Job);
        ParseSite(Job, Progress);
    }

    const std::string Folder;
    TDiskFileList List;
    TSiteParseSettings Settings;
};

} // namespace

// A page rewritten ahead is written again by the parse when one of its links
// answers otherwise at the end: a record it was found as got its file
// afterwards, or a record listed afterwards takes a link that found none.
TEST(RunRewrite, APageIsWrittenAgainWhenALinkOfItAnswersOtherwiseAtTheEnd) {
    HandRun R;
    const int Stored = R.Fetched("stored.html", "<p>here</p>");
    const int Waiting = R.Listed("later.html");
    const std::vector<std::pair<std::string, std::string>> Pages = {
        {"kept.html", "<a href=\"http://site.test/stored.html\">s</a>"},
        {"found.html", "<a href=\"http://site.test/later.html\">l</a>"},
        {"unlisted.html", "<a href=\"http://site.test/new.html\">n</a>"},
    };
    std::vector<int> Positions;
    for (const auto& [Name, Body] : Pages)
        Positions.push_back(R.Fetched(Name, Body));

    auto Rewrite = std::make_shared<TRunRewrite>(R.Settings, R.List, TSiteAction::Strip);
    Rewrite->Settled(Stored);
    for (const int Position : Positions)
        Rewrite->PageRead(Position, {});
    ASSERT_TRUE(RunEventLoopUntil([&] { return Rewrite->Rewritten() == 3; }));
    EXPECT_NE(R.Page("kept.html").find("href=\"stored.html\""), std::string::npos);
    EXPECT_NE(R.Page("found.html").find("http://site.test/later.html"), std::string::npos);
    EXPECT_NE(R.Page("unlisted.html").find("http://site.test/new.html"), std::string::npos);
    const std::optional<TFileIdentity> Kept = TFileIdentity::Of(R.Folder + "kept.html");

    // Then the run stores the file it was waiting for and finds another.
    WriteFileText(R.Folder + "later.html.temp", "<p>later</p>");
    R.Store(Waiting);
    R.Fetched("new.html", "<p>new</p>");
    R.Parse(Rewrite);

    EXPECT_EQ(TFileIdentity::Of(R.Folder + "kept.html"), Kept) << "kept.html was written again";
    EXPECT_NE(R.Page("found.html").find("href=\"later.html\""), std::string::npos)
        << R.Page("found.html");
    EXPECT_NE(R.Page("unlisted.html").find("href=\"new.html\""), std::string::npos)
        << R.Page("unlisted.html");
    for (const auto& [Name, Body] : Pages)
        EXPECT_FALSE(Exists(R.Folder + Name + ".temp")) << Name;
}
