#include "tests/engine/DLEngineFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

bool Exists(const std::string& Path) {
    return std::filesystem::exists(Path);
}

HttpTestResponse Stalling() {
    HttpTestResponse R;
    R.Stall = true;
    return R;
}

// The parse of "Parsing" waits on its page; "Waiting" is queued behind it.
struct HeldQueue : EngineFixture {
    HeldQueue()
        : Parsing(NewSite("Parsing")), Waiting(NewSite("Waiting")),
          Pipe(HoldPage(Parsing, "index.html")) {
        StoreFetchedPages(Parsing, {"index.html"});
        StoreFetchedPages(Waiting, {"index.html"});
        Engine->SetThreadCount(1);
    }

    // Both runs queued, the first one held in its parse.
    bool Queue() {
        ParseOnly(Parsing);
        if (!WaitForQueue(1, Parsing))
            return false;
        Second = &ParseOnly(Waiting);
        return WaitForQueue(2, Parsing);
    }

    TSite& Parsing;
    TSite& Waiting;
    TPipePage& Pipe;
    TClientData* Second = nullptr;
};

} // namespace

TEST(DLEngineParse, PausingAJobWaitingBehindAnotherTakesItOutAndCompletesIt) {
    HeldQueue F;
    ASSERT_TRUE(F.Pipe.Made());
    ASSERT_TRUE(F.Queue());
    EXPECT_EQ(F.AllDone, 2);

    F.Second->QuickPause();
    EXPECT_EQ(F.Engine->GetParseStatus().QueueLength, 1);
    EXPECT_EQ(F.Waiting.PausedState(), 3);
    ASSERT_TRUE(F.WaitForDone(1));
    EXPECT_EQ(F.Done[0].Site, "Waiting");
    EXPECT_EQ(F.Done[0].EndStatus, TEndStatus::Paused);
    // It was never parsed: its page still waits in its ".temp" file.
    EXPECT_TRUE(Exists(F.Waiting.Folder() + "index.html.temp"));
    EXPECT_FALSE(Exists(F.Waiting.Folder() + "index.html"));
    EXPECT_FALSE(Exists(EngineFixture::DataFolder(F.Waiting) + "Parse.log"));

    F.Pipe.Release();
    ASSERT_TRUE(F.WaitForDone(2));
    EXPECT_EQ(F.Done[1].Site, "Parsing");
    EXPECT_EQ(F.Done[1].EndStatus, TEndStatus::CompleteWorking);
    EXPECT_TRUE(Exists(F.Parsing.Folder() + "index.html"));
    EXPECT_FALSE(Exists(F.Parsing.Folder() + "index.html.temp"));
    EXPECT_EQ(F.Engine->GetSiteCount(), 0);
}

TEST(DLEngineParse, AStaleCompletionNeverCompletesALaterRunOfTheSameSite) {
    HeldQueue F;
    ASSERT_TRUE(F.Pipe.Made());
    ASSERT_TRUE(F.Queue());
    // Taken out of the queue, then paused again: two completions of the
    // same run are on their way.
    F.Second->QuickPause();
    F.Second->QuickPause();
    const TClientData* First = F.Second;
    // The owner starts the site again as soon as it hears that the site is
    // done (not before: the engine runs one run of a site at a time), while
    // the second completion is still on its way.
    F.Server.Route("/", Stalling());
    TClientData* Later = nullptr;
    const auto Record = F.Engine->OnSiteDone;
    F.Engine->OnSiteDone = [&](TDLEngine& Sender, TClientData& Run) {
        Record(Sender, Run);
        if (Later == nullptr && &Run.Site() == &F.Waiting)
            Later = &Sender.AddSite(F.Waiting, TSiteAction::Strip, false, false);
    };
    ASSERT_TRUE(F.WaitForDone(1));
    RunEventLoopFor(std::chrono::milliseconds(200));

    ASSERT_EQ(F.Done.size(), 1u);
    EXPECT_EQ(F.Done[0].Run, First);
    ASSERT_NE(Later, nullptr);
    EXPECT_EQ(F.Engine->GetSiteCount(), 2);
    EXPECT_EQ(Later->Phase, TRunPhase::Downloading);
    EXPECT_EQ(Later->EndStatus, TEndStatus::Running);

    F.Pipe.Release();
    ASSERT_TRUE(F.WaitForDone(2));
    EXPECT_EQ(F.Done[1].Site, "Parsing");
}

TEST(DLEngineParse, TheEngineDestroyedDuringAParseRecordsAPauseThatTheNextStartContinues) {
    EngineFixture F;
    TSite& Site = F.NewSite("Big");
    TSite& Queued = F.NewSite("Queued");
    TPipePage& Pipe = F.HoldPage(Site, "first.html");
    std::vector<std::string> Pages{"first.html"};
    for (int N = 0; N < 50; ++N)
        Pages.push_back("page" + std::to_string(N) + ".html");
    F.StoreFetchedPages(Site, Pages);
    F.StoreFetchedPages(Queued, {"index.html"});
    ASSERT_TRUE(Pipe.Made());
    F.Engine->SetThreadCount(1);
    F.ParseOnly(Site);
    F.ParseOnly(Queued);
    ASSERT_TRUE(F.WaitForQueue(2, Site));
    ASSERT_TRUE(RunEventLoopUntil([] { return TPipePage::ReaderWaiting(); }));

    // The parse goes on only once the engine is on its way out, which stops
    // it after the file in hand and waits for the thread before the run's
    // file list goes.
    Pipe.Release();
    F.Engine.reset();

    EXPECT_TRUE(F.Done.empty());
    int Parsed = 0;
    for (const std::string& Page : Pages)
        Parsed += Exists(Site.Folder() + Page + ".temp") ? 0 : 1;
    ASSERT_LT(Parsed, static_cast<int>(Pages.size()));
    // Both stopped runs are recorded as paused in their parse, each with
    // where its parse goes on.
    EXPECT_EQ(Site.PausedState(), 3);
    EXPECT_EQ(Site.NextToParse(), Parsed);
    EXPECT_EQ(Queued.PausedState(), 3);
    EXPECT_EQ(Queued.NextToParse(), 0);
    EXPECT_TRUE(Exists(EngineFixture::DataFolder(Site) + "FileList.dat"));
    EXPECT_TRUE(Exists(Queued.Folder() + "index.html.temp"));

    // The next start goes on from there and completes both.
    F.Engine = std::make_unique<TDLEngine>();
    F.Engine->OnSiteDone = [&F](TDLEngine&, TClientData& Run) {
        F.Done.push_back({Run.Site().Name(), Run.EndStatus, Run.Site().PausedState(), &Run});
    };
    F.Engine->SetThreadCount(1);
    F.ParseOnly(Site);
    F.ParseOnly(Queued);
    ASSERT_TRUE(F.WaitForDone(2));
    for (const EngineFixture::TDone& Done : F.Done)
        EXPECT_EQ(Done.EndStatus, TEndStatus::CompleteWorking) << Done.Site;
    for (const std::string& Page : Pages) {
        EXPECT_TRUE(Exists(Site.Folder() + Page)) << Page;
        EXPECT_FALSE(Exists(Site.Folder() + Page + ".temp")) << Page;
    }
    EXPECT_TRUE(Exists(Queued.Folder() + "index.html"));
}

TEST(DLEngineParse, APageThatFailsToParseEndsTheRunWithStatus11) {
    EngineFixture F;
    TSite& Site = F.NewSite("Broken");
    F.StoreFetchedPages(Site, {"index.html", "gone.html"});
    std::filesystem::remove(Site.Folder() + "gone.html.temp");
    F.Engine->SetThreadCount(1);
    F.ParseOnly(Site);
    ASSERT_TRUE(F.WaitForDone(1));
    EXPECT_EQ(F.Done[0].EndStatus, TEndStatus::ParseError);
    EXPECT_NE(ReadFileText(EngineFixture::DataFolder(Site) + "Strip.log")
                  .find("EndStatus error from Parser"),
              std::string::npos);
}

TEST(DLEngineParse, AQuickPausedSiteKeepsItsMarksAndSegmentsButNoRecoveryLog) {
    EngineFixture F;
    F.Server.Route("/", HttpTestResponse::Text("<a href=\"slow.html\">s</a>", "text/html"));
    F.Server.Route("/slow.html", Stalling());
    TSite& Site = F.NewSite("Paused");
    const std::string Data = EngineFixture::DataFolder(Site);
    F.Engine->SetThreadCount(2);
    F.Engine->AddSite(Site, TSiteAction::Strip, false, false);
    ASSERT_TRUE(RunEventLoopUntil([&] {
        for (const HttpTestRequest& R : F.Server.Requests())
            if (R.Path == "/slow.html")
                return true;
        return false;
    }));
    EXPECT_TRUE(Exists(Data + "Recover.log"));

    F.Engine->QuickPauseAll();
    ASSERT_TRUE(F.WaitForDone(1));
    EXPECT_EQ(F.Done[0].EndStatus, TEndStatus::Paused);
    EXPECT_EQ(F.Done[0].PausedState, 2);
    EXPECT_FALSE(Exists(Data + "Recover.log"));
    EXPECT_TRUE(Exists(Data + "Segments.dat"));

    TDiskFileList Stored(Site.OldFolder(), Site.Folder());
    Stored.LoadFromFile(Data + "FileList.cfg", {});
    std::vector<std::string> Marked;
    for (int Index = 0; Index < Stored.Count(); ++Index) {
        auto Item = Stored.GetItem(Index);
        if (Item->ContinueThisGo())
            Marked.push_back(Item->URL());
        Stored.ReleaseItem(Item);
    }
    // The files the interrupted run took stay marked for the continue.
    EXPECT_THAT(Marked, ::testing::IsSupersetOf({F.Server.Url("/"), F.Server.Url("/slow.html")}));
}

TEST(DLEngineParse, ARunIsRemovedEvenWhenTheOwnersSiteDoneFails) {
    EngineFixture F;
    TSite& Site = F.NewSite("Failing owner");
    F.StoreFetchedPages(Site, {"index.html"});
    int Raised = 0;
    F.Engine->OnSiteDone = [&](TDLEngine&, TClientData&) {
        ++Raised;
        throw std::runtime_error("owner failed");
    };
    F.Engine->SetThreadCount(1);
    F.ParseOnly(Site);
    ASSERT_TRUE(RunEventLoopUntil([&] { return F.Engine->GetSiteCount() == 0; }));
    EXPECT_EQ(Raised, 1);
    EXPECT_TRUE(Exists(EngineFixture::DataFolder(Site) + "FileList.dat"));
}

TEST(DLEngineParse, PausingTheJobBeingParsedStopsItAfterTheFileInHand) {
    EngineFixture F;
    TSite& Site = F.NewSite("Parsing");
    TPipePage& Pipe = F.HoldPage(Site, "first.html");
    F.StoreFetchedPages(Site, {"first.html", "second.html"});
    ASSERT_TRUE(Pipe.Made());
    F.Engine->SetThreadCount(1);
    TClientData& Run = F.ParseOnly(Site);
    ASSERT_TRUE(F.WaitForQueue(1, Site));
    ASSERT_TRUE(RunEventLoopUntil([] { return TPipePage::ReaderWaiting(); }));

    Run.QuickPause();
    EXPECT_EQ(Site.PausedState(), 3);
    EXPECT_EQ(Run.EndStatus, TEndStatus::Paused);
    Pipe.Release();
    ASSERT_TRUE(F.WaitForDone(1));
    RunEventLoopFor(std::chrono::milliseconds(100));
    EXPECT_EQ(F.Done.size(), 1u);
    EXPECT_EQ(F.Done[0].EndStatus, TEndStatus::Paused);
    // The next parse of the site starts where this one stopped.
    EXPECT_EQ(Site.NextToParse(), 1);
    EXPECT_TRUE(Exists(Site.Folder() + "first.html"));
    EXPECT_TRUE(Exists(Site.Folder() + "second.html.temp"));
}
