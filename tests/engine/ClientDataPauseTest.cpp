#include "tests/engine/SiteRunFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using testsupport::HttpTestResponse;
using testsupport::RunEventLoopUntil;
using testsupport::SiteRunFixture;

namespace {

HttpTestResponse Page(const std::string& Body) {
    return HttpTestResponse::Text(Body, "text/html");
}

HttpTestResponse Stalling() {
    HttpTestResponse R;
    R.Stall = true;
    return R;
}

enum class TStop { QuickPause, PauseAndParse, Abort };

void Stop(TClientData& Run, TStop How) {
    switch (How) {
    case TStop::QuickPause:
        Run.QuickPause();
        break;
    case TStop::PauseAndParse:
        Run.PauseAndParse();
        break;
    case TStop::Abort:
        Run.AbortRun();
        break;
    }
}

struct PauseCase {
    const char* Name;
    TStop How;
    bool BeforeAnyResult;
    std::uint8_t PausedState;
    std::uint8_t EndStatus;
};

// The page the run was given in Request arrives with Body; it waits to be
// read for links on the next turn of the event loop.
void FetchPage(TClientData& Run, const TURLData& Request, const std::string& Body) {
    testsupport::WriteFileText(Request.FileName, Body);
    TDownloadResult Result;
    Result.State = TDownloadState::Success;
    Result.StatusCode = 200;
    Result.ContentType = "text/html";
    Result.FileIndex = Request.FileIndex;
    Run.FileDone(Result);
}

} // namespace

TEST(ClientDataPause, PausesAndAbortsLeaveTheRunInTheirEndStatusExactlyOnce) {
    const PauseCase Cases[] = {
        {"quick pause", TStop::QuickPause, false, 2, TEndStatus::Paused},
        {"pause and parse", TStop::PauseAndParse, false, 1, TEndStatus::AbortedWorking},
        {"abort", TStop::Abort, false, 0, TEndStatus::AbortedWorking},
        {"quick pause at the start", TStop::QuickPause, true, 2, TEndStatus::Paused},
        {"pause and parse at the start", TStop::PauseAndParse, true, 1, TEndStatus::AbortedWorking},
        {"abort at the start", TStop::Abort, true, 0, TEndStatus::AbortedWorking},
    };
    for (const PauseCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        SiteRunFixture F;
        F.Server.Route("/", C.BeforeAnyResult ? Stalling() : Page("<a href=\"slow.html\">s</a>"));
        F.Server.Route("/slow.html", Stalling());
        F.Site.SetStartURL(F.Server.Url("/"));
        TClientData& Run = F.Start(TSiteAction::Strip);
        // A result taken inside the pause (a file-count limit) pauses again.
        int Processed = 0;
        Run.OnFileProcessed = [&](TClientData& R) {
            ++Processed;
            if (R.Phase != TRunPhase::Downloading)
                R.PauseAndParse();
        };
        const std::string Waited = C.BeforeAnyResult ? "/" : "/slow.html";
        ASSERT_TRUE(RunEventLoopUntil([&] {
            for (const auto& R : F.Server.Requests())
                if (R.Path == Waited)
                    return true;
            return false;
        }));
        Stop(Run, C.How);
        testsupport::RunEventLoopFor(std::chrono::milliseconds(50));

        EXPECT_EQ(Run.EndStatus, C.EndStatus);
        EXPECT_EQ(F.Site.PausedState(), C.PausedState);
        const bool Parsed = C.How != TStop::QuickPause;
        EXPECT_EQ(F.Queued, Parsed ? 1 : 0);
        EXPECT_EQ(F.SiteDonePosted, Parsed ? 0 : 1);
        EXPECT_TRUE(std::filesystem::exists(F.DataFolder() + "Segments.dat"));
        EXPECT_NE(
            F.StripLog().find(C.How == TStop::Abort ? "Download aborting" : "Pause (No parsing)"),
            std::string::npos);
        // The transfer cut off was reported and recorded as aborted, and left
        // nothing on the disk; what was fetched waits for the parse.
        EXPECT_GE(Processed, 1);
        int Index = Run.FileList().IndexOfRequest(F.Server.Url(Waited), "");
        F.WithRecord(Index, [](PFileData& R) { EXPECT_EQ(R.Status(), TDownloadState::Aborted); });
        EXPECT_EQ(F.FilesOnDisk(), C.BeforeAnyResult ? std::set<std::string>{}
                                                     : std::set<std::string>{"index.html.temp"});
        // Stopped again the same way, nothing changes.
        Stop(Run, C.How);
        EXPECT_EQ(F.Queued + F.SiteDonePosted, 1);
        EXPECT_EQ(Run.EndStatus, C.EndStatus);
    }
}

TEST(ClientDataPause, QuickPauseDuringTheParseFollowsTheEnginesAnswer) {
    for (const int Answer : {0, 1, 2}) {
        SCOPED_TRACE(Answer);
        SiteRunFixture F;
        F.Server.Route("/", Page("home"));
        F.Site.SetStartURL(F.Server.Url("/"));
        TClientData& Run = F.Start(TSiteAction::Strip);
        ASSERT_TRUE(F.WaitForEnd());
        ASSERT_EQ(Run.Phase, TRunPhase::QueuedForParse);
        Run.OnPauseParse = [&](TClientData&, int& A) { A = Answer; };
        Run.QuickPause();
        EXPECT_EQ(F.Site.PausedState(), Answer == 0 ? 0 : 3);
        EXPECT_EQ(Run.EndStatus, Answer == 0 ? TEndStatus::CompleteWorking : TEndStatus::Paused);
        // The parse thread's own message completes a job it was parsing.
        EXPECT_EQ(F.SiteDonePosted, Answer == 1 ? 0 : 1);
    }
}

TEST(ClientDataPause, APageFetchedJustBeforeAStopStillGivesItsLinks) {
    for (const TStop How : {TStop::QuickPause, TStop::PauseAndParse, TStop::Abort}) {
        SCOPED_TRACE(static_cast<int>(How));
        SiteRunFixture F;
        F.Site.SetStartURL(F.Server.Url("/"));
        TClientData& Run = F.MakeRun(TSiteAction::Strip);
        int Kicks = 0;
        Run.OnNewFileAdded = [&](TClientData&) { ++Kicks; };
        Run.InitialiseDownload();
        TURLData Request;
        ASSERT_TRUE(Run.GetNextFile(Request));
        FetchPage(Run, Request, "<a href=\"next.html\">next</a>");
        // Stopped before the page was read on the next turn of the loop.
        Stop(Run, How);
        EXPECT_GE(Run.FileList().IndexOfRequest(F.Server.Url("/next.html"), ""), 0);
        // The pool is not asked for more files of a stopped run.
        EXPECT_EQ(Kicks, 0);
        EXPECT_FALSE(Run.GetNextFile(Request));
    }
}

TEST(ClientDataPause, AStoppedRunIsGivenNoTransferOfAnyKind) {
    for (const TStop How : {TStop::QuickPause, TStop::PauseAndParse}) {
        SCOPED_TRACE(static_cast<int>(How));
        SiteRunFixture F;
        F.Server.Route("/", Stalling());
        F.Site.SetStartURL(F.Server.Url("/"));
        TClientData& Run = F.Start(TSiteAction::Strip, 1);
        ASSERT_TRUE(RunEventLoopUntil([&] { return F.Server.RequestCount() == 1; }));
        // Ranges of the start page wait, as a continued run reads them from
        // "Segments.dat": one interrupted, one never begun.
        F.Client->PausedSegments.Add(0, 100, 0, 1);
        F.Client->QueuedSegments.Add(0, 200, 0, 2);

        Stop(Run, How);
        // The slot the stop freed is offered again; so is every later one.
        F.Pool.Kick();
        testsupport::RunEventLoopFor(std::chrono::milliseconds(100));

        EXPECT_EQ(F.Server.RequestCount(), 1u);
        EXPECT_EQ(F.Client->PausedSegments.Count(), 1);
        EXPECT_EQ(F.Client->QueuedSegments.Count(), 1);
        EXPECT_EQ(F.Client->ActiveSegments.Count(), 0);
        F.WithRecord(0, [](PFileData& R) { EXPECT_EQ(R.Status(), TDownloadState::Aborted); });
    }
}

// A list saved while a fetched page still waits to be read for links (at a
// stop, or by the saves while the run fetches) keeps it unread: a continue
// after a kill right then reads it and fetches what it links. A finished
// record to which a damaged list gives an attempt count is finished too: the
// continue ends.
TEST(ClientDataPause, AContinueReadsWhatTheSavedListHadNotReadAndEnds) {
    for (const bool Damaged : {false, true}) {
        SCOPED_TRACE(Damaged ? "damaged attempt count" : "page not yet read");
        SiteRunFixture F;
        F.Server.Route("/", Page("<a href=\"next.html\">next</a>"));
        F.Server.Route("/next.html", Page("next"));
        F.Site.SetStartURL(F.Server.Url("/"));
        TClientData& Run = F.MakeRun(TSiteAction::Strip);
        Run.InitialiseDownload();
        TURLData Request;
        ASSERT_TRUE(Run.GetNextFile(Request));
        FetchPage(Run, Request, "<a href=\"next.html\">next</a>");
        // The pause saves the lists before the page is read; the program
        // is killed right after.
        Run.QuickPause();
        if (Damaged) {
            F.WithRecord(Request.FileIndex, [](PFileData& R) { R.SetRetries(3); });
            F.SaveList(true);
        }

        F.SiteDonePosted = 0;
        TClientData& Continue = F.Start(TSiteAction::ContinueStrip);
        ASSERT_TRUE(F.WaitForEnd());
        EXPECT_EQ(Continue.EndStatus, TEndStatus::CompleteWorking);
        std::vector<std::string> Asked;
        for (const auto& R : F.Server.Requests())
            if (R.Path != "/favicon.ico")
                Asked.push_back(R.Path);
        EXPECT_EQ(Asked, std::vector<std::string>{"/next.html"});
    }
}
