/*
 * Runs the download engine against an in-process HTTP server and checks what it reports through
 * callbacks, recorded controls, saved lists and the order of requests. A test sets routes,
 * attaches recorder views, adds sites, then pumps the event loop until a condition holds, since
 * the engine's work and its display timer go on there. Routes that stall freeze a transfer at a
 * known byte, so that figures on display can be compared exactly. Views are declared ahead of the
 * fixture, because locals go in reverse order and the engine must be gone before them.
 */
#include "tests/engine/DLEngineFixture.h"
#include "tests/engine/DLEngineTestViews.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

HttpTestResponse Page(const std::string& Body) {
    return HttpTestResponse::Text(Body, "text/html");
}

bool Exists(const std::string& Path) {
    return std::filesystem::exists(Path);
}

// The positions of the requests whose path begins with Prefix.
std::vector<int> RequestsOf(const HttpTestServer& Server, const std::string& Prefix) {
    // Positions count through the server's whole request list, not within one prefix, so the
    // results for two prefixes can be compared to tell which request came first.
    std::vector<int> At;
    const std::vector<HttpTestRequest> All = Server.Requests();
    for (std::size_t I = 0; I < All.size(); ++I)
        if (All[I].Path.rfind(Prefix, 0) == 0)
            At.push_back(static_cast<int>(I));
    return At;
}

} // namespace

TEST(DLEngine, SlotCountEditIsLimitedToFortySlots) {
    struct Case {
        int Entered, Shown;
    };
    // A value below one changes nothing; the edit shows the count again.
    const Case Cases[] = {{55, 40}, {12, 12}, {40, 40}, {0, 40}};
    // One edit and one engine serve all the cases, so their order matters: the last case enters 0
    // and expects the 40 left by the case before it, while 55 is cut to 40.
    TSpinEditRecord Edit;
    EngineFixture F;
    F.Engine->SetThreadsEdit(&Edit);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Entered);
        Edit.Enter(C.Entered);
        EXPECT_EQ(Edit.Value(), C.Shown);
        EXPECT_EQ(F.Engine->GetThreadCount(), C.Shown);
        // The limit has to reach the pool too: the edit and the engine could agree on 40 while the
        // pool ran another number of slots.
        EXPECT_EQ(F.Engine->Pool().GetThreadCount(), C.Shown);
    }
}

TEST(DLEngine, ParseDisplaysShowIdleWhenAttachedAndAfterTheLastJob) {
    TLabelRecord Queued, Current;
    TProgressBarRecord Bar;
    EngineFixture F;
    F.Engine->SetQueuedLabel(&Queued);
    F.Engine->SetCurrentSiteLabel(&Current);
    F.Engine->SetParseProgressBar(&Bar);
    EXPECT_EQ(Queued.Value, "0");
    EXPECT_EQ(Current.Value, "[Idle]");
    EXPECT_EQ(Bar.Min, 0);
    EXPECT_EQ(Bar.Max, 100);
    EXPECT_EQ(Bar.Position(), 0);

    // While a job is parsed the labels name it; after it they are idle again.
    TSite& Site = F.NewSite("Held");
    // The pipe has to be made before the pages are stored. Storing skips a ".temp" file that
    // exists, so the pipe is kept; the other way round, mkfifo would fail on the ordinary file and
    // nothing would hold the parse.
    TPipePage& Pipe = F.HoldPage(Site, "held.html");
    F.StoreFetchedPages(Site, {"index.html", "held.html"});
    ASSERT_TRUE(Pipe.Made());
    F.Engine->SetThreadCount(1);
    F.ParseOnly(Site);
    // The held page keeps the job from ending, so this state lasts until Release and cannot slip
    // by between two looks at the label.
    ASSERT_TRUE(RunEventLoopUntil([&] { return Current.Value == "Held"; }));
    // The job in hand is counted as queued: one job being parsed with none behind it shows 1, not
    // 0.
    EXPECT_EQ(Queued.Value, "1");
    Pipe.Release();
    ASSERT_TRUE(F.WaitForDone(1));
    EXPECT_EQ(Queued.Value, "0");
    EXPECT_EQ(Current.Value, "[Idle]");
    EXPECT_EQ(Bar.Position(), 0);
}

TEST(DLEngine, ASiteIsDownloadedParsedAndCompleted) {
    TComboBoxRecord Combo;
    TLabelRecord Files, ToDo, SiteFiles, SiteToDo;
    EngineFixture F;
    F.Server.Route("/", Page("<a href=\"a.html\">a</a><img src=\"pic.png\">"));
    F.Server.Route("/a.html", Page("<a href=\"index.html\">back</a>"));
    F.Server.Route("/pic.png", HttpTestResponse::Text("PNG", "image/png"));
    TSite& Site = F.NewSite("Plain");
    F.Engine->SetSiteCombo(&Combo);
    F.Engine->SetFilesLabel(&Files);
    F.Engine->SetToDoLabel(&ToDo);
    F.Engine->SetSiteFilesLabel(&SiteFiles);
    F.Engine->SetSiteToDoLabel(&SiteToDo);
    F.Engine->SetThreadCount(2);

    // The returned reference is good only while the engine keeps the run. Once the site is done
    // the checks go by the record in Done and by the engine, not by Run.
    TClientData& Run = F.Engine->AddSite(Site, TSiteAction::Strip, true, false);
    EXPECT_TRUE(Run.Automatic());
    EXPECT_EQ(Combo.Items(), std::vector<std::string>{"Plain"});
    EXPECT_EQ(F.Engine->SelectedRun(), &Run);
    ASSERT_TRUE(F.WaitForDone(1));

    EXPECT_EQ(F.AllDone, 1);
    // More than three means at least four reports. The pages name four addresses: "/", "/a.html",
    // "/pic.png" and, through the link back, "/index.html".
    EXPECT_GT(F.FilesDone, 3);
    EXPECT_EQ(F.Done[0].EndStatus, TEndStatus::CompleteWorking);
    EXPECT_EQ(F.Engine->GetSiteCount(), 0);
    EXPECT_TRUE(Combo.Items().empty());
    EXPECT_EQ(F.Engine->SelectedRun(), nullptr);
    // The per-site labels followed the run to its end.
    EXPECT_EQ(SiteToDo.Value, "0");
    EXPECT_NE(SiteFiles.Value, "(unset)");

    // The pages were rewritten into place and the lists saved.
    const std::string Data = EngineFixture::DataFolder(Site);
    EXPECT_TRUE(Exists(Site.Folder() + "index.html"));
    EXPECT_TRUE(Exists(Site.Folder() + "a.html"));
    EXPECT_FALSE(Exists(Site.Folder() + "index.html.temp"));
    EXPECT_TRUE(Exists(Data + "FileList.dat"));
    EXPECT_TRUE(Exists(Data + "LinkList.dat"));
    EXPECT_FALSE(Exists(Data + "Recover.log"));
    // The start address "/" names no file, so this also checks that it is stored as index.html in
    // the site's folder.
    EXPECT_EQ(Site.RootFile(), Site.Folder() + "index.html");

    // The files of the ended run still count.
    TDiskFileList Stored(Site.OldFolder(), Site.Folder());
    // The run and its list have left the engine, so the saved list is what the engine's totals are
    // measured against.
    Stored.LoadFromFile(Data + "FileList.cfg", {});
    EXPECT_EQ(F.Engine->FinishedFileCount(), Stored.Count());
    EXPECT_EQ(F.Engine->GetTotalFileCount(), Stored.Count());
    for (int Index = 0; Index < Stored.Count(); ++Index) {
        auto Item = Stored.GetItem(Index);
        // A run that completed leaves no file marked to be continued; a mark left here would have
        // the next continue take up a file that is already done.
        EXPECT_FALSE(Item->ContinueThisGo()) << Item->URL();
        // Each item taken with GetItem is handed back with ReleaseItem before the next one is
        // taken.
        Stored.ReleaseItem(Item);
    }
}

TEST(DLEngine, SitesAreServedInPriorityOrder) {
    struct Case {
        const char* Name;
        bool RaiseSecond;
    };
    const Case Cases[] = {{"equal priorities", false}, {"second raised to 0", true}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TComboBoxRecord Combo;
        TPositionRecord Priority;
        TSpinEditRecord Slots;
        EngineFixture F;
        for (const char* Path :
             {"/a/", "/a/one.html", "/a/two.html", "/b/", "/b/one.html", "/b/two.html"})
            F.Server.Route(Path, Page("<p>plain</p>"));
        // This sets the start pages again, now with links. The checks on three requests per site
        // rest on these routes replacing the plain ones from the loop.
        F.Server.Route("/a/", Page("<a href=\"one.html\">1</a><a href=\"two.html\">2</a>"));
        F.Server.Route("/b/", Page("<a href=\"one.html\">1</a><a href=\"two.html\">2</a>"));
        TSite& A = F.NewSite("A", "/a/");
        TSite& B = F.NewSite("B", "/b/");
        F.Engine->SetSiteCombo(&Combo);
        F.Engine->SetSitePriorityControl(&Priority);
        F.Engine->SetThreadsEdit(&Slots);
        TClientData& RunA = F.Engine->AddSite(A, TSiteAction::Strip, false, false);
        TClientData& RunB = F.Engine->AddSite(B, TSiteAction::Strip, false, false);
        EXPECT_EQ(Combo.Items(), (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(Combo.Text(), "A");
        EXPECT_EQ(F.Engine->GetClient(0), &RunA);
        if (C.RaiseSecond) {
            // Picking comes before dragging because the priority control acts on the selected run,
            // and A is the one selected after both are added.
            Combo.Pick(1);
            EXPECT_EQ(F.Engine->SelectedRun(), &RunB);
            EXPECT_EQ(Priority.Position(), 1);
            Priority.Drag(0);
            // A lower number is served earlier: moving B from 1 to 0 puts it ahead of A, which
            // stays where it was, and so B becomes client 0.
            EXPECT_EQ(RunB.Client().Priority(), 0);
            EXPECT_EQ(F.Engine->GetClient(0), &RunB);
        }
        // One slot: the run served first has it for as long as it has files.
        // The first site took it for its start page when it was added; from
        // the next offer on, the raised site comes first.
        Slots.Enter(1);
        ASSERT_TRUE(F.WaitForDone(2));
        const std::vector<int> OfA = RequestsOf(F.Server, "/a/");
        const std::vector<int> OfB = RequestsOf(F.Server, "/b/");
        // Besides checking that the linked pages were asked for, these two stop the test before it
        // indexes OfA[1] or calls back() on a list that is too short.
        ASSERT_GE(OfA.size(), 3u);
        ASSERT_GE(OfB.size(), 3u);
        // True in both cases, as A's start page is requested before B's new priority can have any
        // effect.
        EXPECT_EQ(OfA[0], 0);
        // With three requests per site, a raised B gives A position 0, B positions 1 to 3 and A
        // positions 4 and 5, so 3 < 4. With equal priorities A has 0 to 2 and B 3 to 5, so 2 < 3.
        if (C.RaiseSecond)
            EXPECT_LT(OfB.back(), OfA[1]);
        else
            EXPECT_LT(OfA.back(), OfB.front());
        // WaitForDone is content with two or more, so this adds that no site was reported twice.
        EXPECT_EQ(F.Done.size(), 2u);
    }
}

TEST(DLEngine, SlotGridsShowEachTransferAndIdleSlots) {
    // The numbers are columns: site, a count, percent and address for all slots, and the same
    // without the site for the selected site's grid.
    TGridRecord All(4), PerSite(3);
    TLabelRecord Bytes, SiteBytes;
    TComboBoxRecord Combo;
    EngineFixture F;
    HttpTestResponse Slow = HttpTestResponse::Text(std::string(4000, 'x'), "image/png");
    // 1000 of the 4000 bytes arrive before the stall, which fixes the row at 25%.
    Slow.StallAfterBody = 1000;
    HttpTestResponse NoLength = HttpTestResponse::Text(std::string(500, 'y'), "image/png");
    // A chunked answer announces no total length, so no percentage can be worked out and the row
    // shows "?%". The stall comes after 100 bytes, exactly one chunk.
    NoLength.Chunked = true;
    NoLength.ChunkSize = 100;
    NoLength.StallAfterBody = 100;
    F.Server.Route("/", Page("<img src=\"slow.png\"><img src=\"nolength.png\">"));
    F.Server.Route("/slow.png", Slow);
    F.Server.Route("/nolength.png", NoLength);
    TSite& Site = F.NewSite("Grid site");
    F.Engine->SetThreadsGrid(&All);
    F.Engine->SetSiteGrid(&PerSite);
    F.Engine->SetBytesRcvdLabel(&Bytes);
    F.Engine->SetSiteBytesRcvdLabel(&SiteBytes);
    F.Engine->SetSiteCombo(&Combo);
    // The pool's one slot is idle.
    ASSERT_EQ(All.RowCount(), 2);
    EXPECT_EQ(All.Rows[1], (std::vector<std::string>{"[Idle]", "", "", ""}));
    EXPECT_EQ(Bytes.Value, "0 bytes");

    // Three slots for two images leave one over, so that a busy grid is seen with an idle row in
    // it.
    F.Engine->SetThreadCount(3);
    F.Engine->AddSite(Site, TSiteAction::Strip, false, false);
    // Which slot gets which image is not fixed, so every row is searched. Row 0 is skipped because
    // the slots begin at row 1.
    const auto Shows = [&](const std::string& Percent, const std::string& Path) {
        for (int Row = 1; Row < All.RowCount(); ++Row)
            if (All.Rows[Row] ==
                std::vector<std::string>{"Grid site", "1", Percent, F.Server.Url(Path)})
                return true;
        return false;
    };
    // The grids are read on the engine's own timer.
    const auto IdleRows = [&] {
        int Idle = 0;
        for (int Row = 1; Row < All.RowCount(); ++Row)
            Idle += All.Rows[Row] == std::vector<std::string>{"[Idle]", "", "", ""} ? 1 : 0;
        return Idle;
    };
    // All three conditions must hold in the same look, as the transfers start at different moments
    // and the start page takes a slot first.
    ASSERT_TRUE(RunEventLoopUntil([&] {
        return Shows("25%", "/slow.png") && Shows("?%", "/nolength.png") && IdleRows() == 1;
    }));
    EXPECT_EQ(All.RowCount(), 4);
    // Two rows below the first, for the two transfers: unlike the grid of all slots, this one
    // gives the idle slot no row.
    ASSERT_EQ(PerSite.RowCount(), 3);
    std::vector<std::vector<std::string>> SiteRows(PerSite.Rows.begin() + 1, PerSite.Rows.end());
    // Sorting removes the dependence on slot order. "25%" comes before "?%" because digits precede
    // the question mark in ASCII.
    std::sort(SiteRows.begin(), SiteRows.end());
    EXPECT_EQ(SiteRows,
              (std::vector<std::vector<std::string>>{{"1", "25%", F.Server.Url("/slow.png")},
                                                     {"1", "?%", F.Server.Url("/nolength.png")}}));
    // Over a kilobyte went through: the count is shown in kilobytes.
    EXPECT_THAT(Bytes.Value, ::testing::MatchesRegex("[0-9]+\\.[0-9] KB"));
    // There is a single site, so its own count and the overall count must agree.
    EXPECT_EQ(SiteBytes.Value, Bytes.Value);

    // Redrawn from the pool's state, not for every block: nothing changes,
    // nothing is written.
    const int Writes = All.Writes;
    // Three timer periods give the grid several chances to redraw while both transfers stand
    // still, so an unchanged count of writes shows that equal cells are left alone.
    RunEventLoopFor(std::chrono::milliseconds(3 * TDLEngine::DisplayInterval));
    EXPECT_EQ(All.Writes, Writes);
}

TEST(DLEngine, SlotRowShowsTheLengthOnceTheHeaderIsIn) {
    // The server answers after the grid's first look at the slot, then
    // sends the header and holds the body back: the length is known, nothing
    // has arrived yet.
    TGridRecord All(4);
    EngineFixture F;
    HttpTestResponse Late = HttpTestResponse::Text(std::string(4000, 'x'), "image/png");
    Late.Delay = std::chrono::milliseconds(6 * TDLEngine::DisplayInterval);
    // Nothing of the body is sent, so 0 of 4000 bytes gives "0%", which is to be told apart from
    // "waiting", when the length is not known yet.
    Late.StallAfterBody = 0;
    F.Server.Route("/", Page("<img src=\"late.png\">"));
    F.Server.Route("/late.png", Late);
    TSite& Site = F.NewSite("Late answer");
    F.Engine->SetThreadsGrid(&All);
    // With one slot the transfer can appear in row 1 alone, which is why the waits below look at
    // that row and do not search.
    F.Engine->SetThreadCount(1);
    F.Engine->AddSite(Site, TSiteAction::Strip, false, false);
    const std::vector<std::string> Waiting{"Late answer", "1", "waiting",
                                           F.Server.Url("/late.png")};
    ASSERT_TRUE(RunEventLoopUntil([&] { return All.Rows[1] == Waiting; }));
    const std::vector<std::string> Answered{"Late answer", "1", "0%", F.Server.Url("/late.png")};
    // The limit of 10 periods covers the 6 by which the answer is delayed and leaves about 4 for
    // the redraw. No body byte arrives, so the change has to come from the header alone.
    EXPECT_TRUE(RunEventLoopUntil([&] { return All.Rows[1] == Answered; },
                                  std::chrono::milliseconds(10 * TDLEngine::DisplayInterval)));
    // The body is held back, so the run would not finish by itself; it is paused before the
    // fixture goes.
    F.Engine->QuickPauseAll();
}

TEST(DLEngine, FileFiguresFollowTheFilesFoundWhileTheyDownload) {
    // Four pages that stop part way: while they download, the figures count
    // them as found and not yet done, for the selected site and in all.
    TLabelRecord Files, ToDo, SiteFiles, SiteToDo;
    TComboBoxRecord Combo;
    EngineFixture F;
    std::string Index;
    for (int I = 0; I < 4; ++I) {
        HttpTestResponse Map = HttpTestResponse::Text(std::string(4000, 'm'), "image/png");
        // Each image stops at 1000 of 4000 bytes, so none of the four can finish and the number
        // left cannot fall below four while the labels are compared.
        Map.StallAfterBody = 1000;
        F.Server.Route("/map" + std::to_string(I) + ".png", Map);
        Index += "<img src=\"map" + std::to_string(I) + ".png\">";
    }
    F.Server.Route("/", Page(Index));
    TSite& Site = F.NewSite("Atlas");
    F.Engine->SetSiteCombo(&Combo);
    F.Engine->SetFilesLabel(&Files);
    F.Engine->SetToDoLabel(&ToDo);
    F.Engine->SetSiteFilesLabel(&SiteFiles);
    F.Engine->SetSiteToDoLabel(&SiteToDo);
    F.Engine->SetThreadCount(4);
    TClientData& Run = F.Engine->AddSite(Site, TSiteAction::Strip, false, false);
    // Four slots in use means that the start page is done with and each image has its own slot, so
    // the labels are not judged too early.
    ASSERT_TRUE(RunEventLoopUntil([&] { return Run.Client().Slots.Count() == 4; }));
    // The labels are compared with the run's own figures at the same moment, not with fixed
    // numbers. If 5 files are found and 1 is fetched, both file labels must read 5 and both to-do
    // labels 4.
    const auto Shown = [&] {
        const int Found = Run.FileList().Count();
        const std::string Left = std::to_string(Found - Run.FetchedCount);
        return Found - Run.FetchedCount >= 4 && Files.Value == std::to_string(Found) &&
               SiteFiles.Value == Files.Value && ToDo.Value == Left && SiteToDo.Value == Left;
    };
    // The labels may lag behind the run until the timer's next turn, hence a wait instead of a
    // single look. On failure the message gives both sides of the comparison.
    EXPECT_TRUE(
        RunEventLoopUntil(Shown, std::chrono::milliseconds(10 * TDLEngine::DisplayInterval)))
        << "found " << Files.Value << ", left " << ToDo.Value << " of " << Run.FileList().Count()
        << " records, " << Run.FetchedCount << " done";
    F.Engine->QuickPauseAll();
}

TEST(DLEngine, FillSiteComboWithoutAComboRaises) {
    EngineFixture F;
    try {
        F.Engine->FillSiteCombo();
        // Without this line a call that raised nothing would let the test pass.
        FAIL() << "no error";
    } catch (const EDLEngineError& Error) {
        // The text reports the state at the failure: with no combo attached there is no current
        // name, a count of 0 and no selected site, shown as -1.
        EXPECT_STREQ(Error.what(),
                     "FillSiteCombo exception. Current='' SiteCombo.Count=0 SiteNo=-1");
    }
}

TEST(DLEngine, PauseButtonsPauseEveryRunOrTheSelectedOne) {
    TComboBoxRecord Combo;
    TButtonRecord Pause, PauseParse, SitePause, SitePauseParse;
    EngineFixture F;
    HttpTestResponse Stall;
    Stall.Stall = true;
    F.Server.Route("/a/", Stall);
    F.Server.Route("/b/", Stall);
    TSite& A = F.NewSite("A", "/a/");
    TSite& B = F.NewSite("B", "/b/");
    F.Engine->SetSiteCombo(&Combo);
    F.Engine->SetPauseButton(&Pause);
    F.Engine->SetPauseParseButton(&PauseParse);
    F.Engine->SetSitePauseButton(&SitePause);
    F.Engine->SetSitePauseParseButton(&SitePauseParse);
    F.Engine->SetThreadCount(2);
    F.Engine->AddSite(A, TSiteAction::Strip, false, false);
    F.Engine->AddSite(B, TSiteAction::Strip, false, false);
    // Both requests must have reached the server before anything is paused, so that each pause
    // meets a transfer under way and not a run yet to start.
    ASSERT_TRUE(RunEventLoopUntil([&] {
        return !RequestsOf(F.Server, "/a/").empty() && !RequestsOf(F.Server, "/b/").empty();
    }));

    // The site's button acts on the selected run. B is picked because A is the default, and
    // pausing A would not show that the selection is followed.
    Combo.Pick(1);
    SitePause.Click();
    ASSERT_TRUE(F.WaitForDone(1));
    EXPECT_EQ(F.Done[0].Site, "B");
    EXPECT_EQ(F.Done[0].EndStatus, TEndStatus::Paused);
    EXPECT_EQ(F.Done[0].PausedState, 2);

    // This button is for every run, but A is the only one left. It ends differently from B:
    // AbortedWorking with paused state 1, where B had Paused with 2.
    PauseParse.Click();
    ASSERT_TRUE(F.WaitForDone(2));
    EXPECT_EQ(F.Done[1].Site, "A");
    EXPECT_EQ(F.Done[1].EndStatus, TEndStatus::AbortedWorking);
    EXPECT_EQ(F.Done[1].PausedState, 1);
    EXPECT_EQ(F.Engine->GetSiteCount(), 0);

    // A button let go of no longer pauses.
    F.Engine->SetPauseButton(nullptr);
    // Detaching must clear the handler as well. The button outlives the engine, and a click
    // through a handler left in place would reach an engine that is gone.
    EXPECT_FALSE(Pause.OnClick);
}

namespace {

// Sets a program option for the life of the guard.
template <class T> struct OptionGuard {
    // Inside the constructor Option means the parameter, which refers to the same object as the
    // member, so the old value is saved before the new one is moved in.
    OptionGuard(T& Option, T Value) : Option(Option), Saved(Option) { Option = std::move(Value); }
    ~OptionGuard() { Option = Saved; }
    // A reference, so the option itself must outlive the guard.
    T& Option;
    T Saved;
};

} // namespace

TEST(DLEngine, RequestsGoThroughTheProxyWithTheProgramsUserAgent) {
    EngineFixture F;
    F.Server.Route("/", Page("<p>through the proxy</p>"));
    OptionGuard<bool> Proxy(UseProxy, true);
    OptionGuard<std::string> Host(ProxyName, "127.0.0.1");
    // The port is known only once the fixture's server exists, so the guards come after F; they
    // therefore go first and restore the options before the engine is destroyed.
    OptionGuard<std::string> Port(ProxyPort, std::to_string(F.Server.Port()));
    OptionGuard<std::int32_t> Kind(Referer, 3);
    // Whatever its name suggests, the text in this option is expected in the User-Agent header
    // below.
    OptionGuard<std::string> Agent(CustomReferer, "Agent of the test/1.0");
    // The engine was built before the guards changed the options, so it has to be told to take
    // them up before a site is added.
    F.Engine->ApplyProxySettings();
    TSite& Site = F.NewSite("Proxied");
    // NewSite pointed the site straight at the test server. The ".test" domain is reserved and has
    // no real host, so the page can arrive only by way of the proxy.
    Site.SetStartURL("http://site.test/");
    F.Engine->AddSite(Site, TSiteAction::Strip, false, false);
    ASSERT_TRUE(F.WaitForDone(1));

    bool Seen = false;
    for (const HttpTestRequest& R : F.Server.Requests()) {
        // A client asks a proxy for the full address in the request line, where a direct request
        // would carry just "/", so this match shows which way the request went.
        if (R.Target == "http://site.test/") {
            Seen = true;
            EXPECT_EQ(R.Header("User-Agent"), "Agent of the test/1.0");
        }
    }
    // The header is checked only for a matching request; without this flag the test would pass if
    // none had come.
    EXPECT_TRUE(Seen);
    EXPECT_EQ(F.Done[0].EndStatus, TEndStatus::CompleteWorking);
}
