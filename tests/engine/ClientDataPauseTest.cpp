#include "tests/engine/SiteRunFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

struct PauseCase {
    const char* Name;
    bool Parse;
    bool BeforeAnyResult;
    std::uint8_t PausedState;
    std::uint8_t EndStatus;
};

} // namespace

TEST(ClientDataPause, PausesLeaveTheRunInTheirEndStatusExactlyOnce) {
    const PauseCase Cases[] = {
        {"quick pause", false, false, 2, TEndStatus::Paused},
        {"pause and parse", true, false, 1, TEndStatus::AbortedWorking},
        {"quick pause at the start", false, true, 2, TEndStatus::Paused},
        {"pause and parse at the start", true, true, 1, TEndStatus::AbortedWorking},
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
        C.Parse ? Run.PauseAndParse() : Run.QuickPause();
        testsupport::RunEventLoopFor(std::chrono::milliseconds(50));

        EXPECT_EQ(Run.EndStatus, C.EndStatus);
        EXPECT_EQ(F.Site.PausedState(), C.PausedState);
        EXPECT_EQ(F.Queued, C.Parse ? 1 : 0);
        EXPECT_EQ(F.SiteDonePosted, C.Parse ? 0 : 1);
        EXPECT_TRUE(std::filesystem::exists(F.DataFolder() + "Segments.dat"));
        EXPECT_NE(F.StripLog().find("Pause (No parsing)"), std::string::npos);
        // The transfer cut off was reported and recorded as aborted.
        EXPECT_GE(Processed, 1);
        int Index = Run.FileList().IndexOfRequest(F.Server.Url(Waited), "");
        F.WithRecord(Index, [](PFileData& R) { EXPECT_EQ(R.Status(), TDownloadState::Aborted); });
        // Paused again the same way, nothing changes.
        C.Parse ? Run.PauseAndParse() : Run.QuickPause();
        EXPECT_EQ(F.Queued + F.SiteDonePosted, 1);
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
