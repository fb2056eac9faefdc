// A server that stops answering in the middle of a download pauses the run,
// which says why; a continue once the server is back completes the copy.
#include "engine/run/ServerWatch.h"
#include "tests/engine/DLEngineFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

using namespace testsupport;
using namespace std::chrono_literals;

namespace {

constexpr int FileCount = 40;

std::string FileName(int N) {
    return "f" + std::to_string(N) + ".png";
}

void ServeSite(HttpTestServer& Server) {
    std::string Page = "<html><body>";
    for (int N = 0; N < FileCount; ++N)
        Page += "<img src=\"" + FileName(N) + "\">";
    Page += "</body></html>";
    Server.Route("/", HttpTestResponse::Text(Page, "text/html"));
    Server.Route("/f*", HttpTestResponse::Text("image", "image/png"));
}

// The files of the saved list that no continue will try again, though they
// never arrived (a transfer the pause broke off waits again).
std::vector<std::string> GivenUp(const TSite& Site) {
    TDiskFileList List(Site.OldFolder(), Site.Folder());
    List.LoadFromFile(EngineFixture::DataFolder(Site) + "FileList.cfg", {});
    std::vector<std::string> Names;
    for (int Index = 0; Index < List.Count(); ++Index) {
        std::unique_ptr<PFileData> Item = List.GetItem(Index);
        if (Item->Retries() == -1 && Item->Status() != TDownloadState::Success &&
            Item->Status() != TDownloadState::Aborted)
            Names.push_back(Item->URL() + " " + std::string(DownloadStateName(Item->Status())));
        List.ReleaseItem(Item);
    }
    return Names;
}

// The fixture records each end; Reason gets why the last run paused itself.
void RecordEnds(EngineFixture& F, std::string& Reason) {
    F.Engine->OnSiteDone = [&F, &Reason](TDLEngine&, TClientData& Run) {
        F.Done.push_back({Run.Site().Name(), Run.EndStatus, Run.Site().PausedState(), nullptr});
        Reason = Run.StoppedAnswering;
    };
}

int StoredFiles(const TSite& Site) {
    int Count = 0;
    for (int N = 0; N < FileCount; ++N)
        Count += std::filesystem::exists(Site.Folder() + FileName(N)) ? 1 : 0;
    return Count;
}

TEST(ServerStop, ARunWhoseServerStopsPausesWithTheReasonAndAContinueCompletesIt) {
    EngineFixture F;
    F.Engine->SetServerStopLimits({3, 1h});
    auto Server = std::make_unique<HttpTestServer>();
    ServeSite(*Server);
    const int Port = Server->Port();
    TSite& Site = F.NewSite("stops");
    Site.SetStartURL(Server->Url("/"));
    std::string Reason;
    RecordEnds(F, Reason);
    // The server goes away once a few files have arrived: every later
    // connection is refused.
    F.Engine->OnFileDone = [&](TDLEngine&) {
        if (++F.FilesDone == 6)
            Server.reset();
    };
    F.Engine->SetThreadCount(2);
    F.Engine->AddSite(Site, TSiteAction::Strip, false, false);
    ASSERT_TRUE(F.WaitForDone(1));
    EXPECT_EQ(F.Done[0].EndStatus, TEndStatus::AbortedWorking);
    EXPECT_EQ(F.Done[0].PausedState, 1);
    EXPECT_EQ(
        Reason.rfind("The server stopped answering: http://127.0.0.1:" + std::to_string(Port), 0),
        0u)
        << Reason;
    const int Stored = StoredFiles(Site);
    EXPECT_LT(Stored, FileCount);

    // Resumed while the server is still away: the continue pauses again for
    // the same reason, and loses nothing: no file is given up for good.
    F.Engine->OnFileDone = nullptr;
    Reason.clear();
    F.Engine->AddSite(Site, TSiteAction::ContinueStrip, false, false);
    ASSERT_TRUE(F.WaitForDone(2));
    EXPECT_EQ(F.Done[1].EndStatus, TEndStatus::AbortedWorking);
    EXPECT_EQ(F.Done[1].PausedState, 1);
    EXPECT_EQ(Reason, "The server stopped answering: http://127.0.0.1:" + std::to_string(Port) +
                          " (Connection refused)");
    EXPECT_EQ(StoredFiles(Site), Stored);
    EXPECT_EQ(GivenUp(Site), std::vector<std::string>{});

    // Back on the same port: the continue fetches what is missing.
    HttpTestServer::Options Again;
    Again.Port = Port;
    HttpTestServer Back(Again);
    ServeSite(Back);
    F.Engine->AddSite(Site, TSiteAction::ContinueStrip, false, false);
    ASSERT_TRUE(F.WaitForDone(3));
    EXPECT_EQ(F.Done[2].EndStatus, TEndStatus::CompleteWorking);
    EXPECT_EQ(Reason, "");
    EXPECT_EQ(StoredFiles(Site), FileCount);
}

// An update paused before its start page came back, continued while the
// server is away: the copy came from that server, so the continue pauses
// for it too rather than end as not started.
TEST(ServerStop, AContinuedUpdateWhoseStartPageHadNotComeBackPausesToo) {
    EngineFixture F;
    auto Server = std::make_unique<HttpTestServer>();
    ServeSite(*Server);
    TSite& Site = F.NewSite("update");
    Site.SetStartURL(Server->Url("/"));
    std::string Reason;
    RecordEnds(F, Reason);
    F.Engine->SetThreadCount(2);
    F.Engine->AddSite(Site, TSiteAction::Strip, false, false);
    ASSERT_TRUE(F.WaitForDone(1));
    ASSERT_EQ(F.Done[0].EndStatus, TEndStatus::CompleteWorking);

    HttpTestResponse Stalled;
    Stalled.Stall = true;
    Server->Route("/", Stalled);
    const auto StartPageAsked = [&] {
        int Count = 0;
        for (const HttpTestRequest& Request : Server->Requests())
            Count += Request.Path == "/" ? 1 : 0;
        return Count;
    };
    F.Engine->AddSite(Site, TSiteAction::Update, false, false);
    ASSERT_TRUE(RunEventLoopUntil([&] { return StartPageAsked() == 2; }));
    F.Engine->QuickPauseAll();
    ASSERT_TRUE(F.WaitForDone(2));
    ASSERT_EQ(F.Done[1].EndStatus, TEndStatus::Paused);

    Server.reset();
    F.Engine->AddSite(Site, TSiteAction::ContinueUpdate, false, false);
    ASSERT_TRUE(F.WaitForDone(3));
    EXPECT_EQ(F.Done[2].EndStatus, TEndStatus::AbortedWorking);
    EXPECT_EQ(Reason.rfind("The server stopped answering: http://127.0.0.1:", 0), 0u) << Reason;
    EXPECT_EQ(StoredFiles(Site), FileCount);
    EXPECT_EQ(GivenUp(Site), std::vector<std::string>{});
}

// A run that ended with files its server never sent (the watch set never
// to stop): the update once the server is back fetches every one of them,
// whatever their type, and asks again for no image that is stored.
TEST(ServerStop, AnUpdateFetchesEveryFileThatIsNotStored) {
    EngineFixture F;
    F.Engine->SetServerStopLimits({1000000, 1000h});
    auto Server = std::make_unique<HttpTestServer>();
    ServeSite(*Server);
    const int Port = Server->Port();
    TSite& Site = F.NewSite("missing");
    Site.SetStartURL(Server->Url("/"));
    ASSERT_TRUE(Site.QuickUpdate());
    F.Engine->OnFileDone = [&](TDLEngine&) {
        if (++F.FilesDone == 6)
            Server.reset();
    };
    F.Engine->SetThreadCount(2);
    F.Engine->AddSite(Site, TSiteAction::Strip, false, false);
    ASSERT_TRUE(F.WaitForDone(1));
    const int Stored = StoredFiles(Site);
    ASSERT_LT(Stored, FileCount);

    HttpTestServer::Options Again;
    Again.Port = Port;
    HttpTestServer Back(Again);
    ServeSite(Back);
    F.Engine->OnFileDone = nullptr;
    F.Engine->AddSite(Site, TSiteAction::Update, false, false);
    ASSERT_TRUE(F.WaitForDone(2));
    EXPECT_EQ(StoredFiles(Site), FileCount);
    int ImageRequests = 0;
    for (const HttpTestRequest& Request : Back.Requests())
        ImageRequests += Request.Path.rfind("/f", 0) == 0 ? 1 : 0;
    EXPECT_EQ(ImageRequests, FileCount - Stored);
}

// Each row: the results one after the other, and whether the last one takes
// the server for stopped; a server that answered an earlier run and fails
// its first transfer of this one is still away.
TEST(ServerStop, OnlyAServerThatAnsweredAndThenFailedEveryTransferCountsAsStopped) {
    using S = TDownloadState;
    using Clock = TServerWatch::TClock;
    struct Step {
        const char* URL;
        S State;
        int AtSeconds;
    };
    struct Case {
        const char* Name;
        std::vector<Step> Steps;
        bool Stopped;
        // A server that answered an earlier run of the copy.
        const char* Before = nullptr;
    };
    const Case Cases[] = {
        {"three refused after an answer",
         {{"http://a.test/1", S::Success, 0},
          {"http://a.test/2", S::CantConnect, 0},
          {"http://a.test/3", S::NetworkError, 0},
          {"http://a.test/4", S::CantResolve, 0}},
         true},
        {"an answer between the failures",
         {{"http://a.test/1", S::Success, 0},
          {"http://a.test/2", S::CantConnect, 0},
          {"http://a.test/3", S::Failed, 0},
          {"http://a.test/4", S::TimedOut, 0},
          {"http://a.test/5", S::SocketError, 0}},
         false},
        {"a host that never answered",
         {{"http://a.test/1", S::Success, 0},
          {"http://dead.test/1", S::CantResolve, 0},
          {"http://dead.test/2", S::CantResolve, 0},
          {"http://dead.test/3", S::CantResolve, 0}},
         false},
        {"other hosts' failures do not add up",
         {{"http://a.test/1", S::Success, 0},
          {"http://b.test/1", S::Success, 0},
          {"http://a.test/2", S::CantConnect, 0},
          {"http://b.test/2", S::CantConnect, 0},
          {"http://a.test/3", S::CantConnect, 0}},
         false},
        {"our own aborts say nothing",
         {{"http://a.test/1", S::Success, 0},
          {"http://a.test/2", S::CantConnect, 0},
          {"http://a.test/3", S::Aborted, 0},
          {"http://a.test/4", S::CantConnect, 0}},
         false},
        {"two failures a minute apart",
         {{"http://a.test/1", S::Success, 0},
          {"http://a.test/2", S::CantConnect, 0},
          {"http://a.test/3", S::CantConnect, 60}},
         true},
        {"one failure a minute after an answer",
         {{"http://a.test/1", S::Success, 0}, {"http://a.test/2", S::CantConnect, 60}},
         false},
        {"still away since an earlier run",
         {{"http://a.test/2", S::CantConnect, 0}},
         true,
         "http://a.test/1"},
        {"back since an earlier run, then one failure",
         {{"http://a.test/1", S::Success, 0}, {"http://a.test/2", S::CantConnect, 0}},
         false,
         "http://a.test/1"},
        {"another host of an earlier run",
         {{"http://b.test/1", S::CantConnect, 0}},
         false,
         "http://a.test/1"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TServerWatch Watch({3, 30s});
        if (C.Before != nullptr)
            Watch.AnsweredBefore(C.Before);
        const Clock::time_point Start = Clock::now();
        bool Stopped = false;
        for (const Step& S : C.Steps)
            Stopped = Watch.Note(S.URL, S.State, Start + std::chrono::seconds(S.AtSeconds));
        EXPECT_EQ(Stopped, C.Stopped);
    }
}

} // namespace
