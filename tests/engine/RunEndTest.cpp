// Runs against servers that break, stall, lie or loop: each run ends, tells
// truly whether its start page reached the copy, and keeps what it must.
#include "engine/parse/SiteParse.h"
#include "engine/pool/HttpFile.h"
#include "tests/engine/DLEngineFixture.h"
#include "tests/engine/ParseSiteSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using namespace testsupport;
using namespace std::chrono_literals;

namespace {

const std::string HomePage = "<html><body><a href=\"a.html\">a</a></body></html>";

HttpTestResponse Page(const std::string& Body) {
    return HttpTestResponse::Text(Body, "text/html");
}

int RequestsUnder(const HttpTestServer& Server, const std::string& Prefix) {
    int Count = 0;
    for (const HttpTestRequest& Request : Server.Requests())
        if (Request.Path.rfind(Prefix, 0) == 0)
            ++Count;
    return Count;
}

struct StartCase {
    const char* Name;
    HttpTestResponse Response;
};

std::ostream& operator<<(std::ostream& Out, const StartCase& C) {
    return Out << C.Name;
}

// The start page as each broken server sends it. It answers late, so that the
// favourite icon fetched beside it is the run's first result.
HttpTestResponse Late(HttpTestResponse Response) {
    Response.Delay = 300ms;
    return Response;
}

HttpTestResponse CutInChunk() {
    HttpTestResponse R = Page(std::string(5000, 'x'));
    R.Chunked = true;
    R.CloseAfterBody = 2500;
    return R;
}

HttpTestResponse LengthBeyondBody() {
    HttpTestResponse R = Page(HomePage);
    R.NoContentLength = true;
    R.KeepAlive = false;
    R.Headers.emplace_back("Content-Length", "100000");
    return R;
}

HttpTestResponse CutInHeader() {
    HttpTestResponse R = Page(HomePage);
    R.CloseInHeader = static_cast<std::int64_t>(std::string_view("HTTP/1.1 200 OK\r\n").size());
    return R;
}

HttpTestResponse CookieFlood() {
    HttpTestResponse R = Page(HomePage);
    for (int I = 0; I < 10000; ++I)
        R.Headers.emplace_back("Set-Cookie", "c" + std::to_string(I) + "=" + std::string(60, 'v'));
    return R;
}

HttpTestResponse NoAnswer() {
    HttpTestResponse R;
    R.Stall = true;
    return R;
}

HttpTestResponse Status(int Code) {
    HttpTestResponse R = Page("gone");
    R.Status = Code;
    return R;
}

class StartPageFailure : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartPageFailure, EndsTheRunAsNotStartedWithNothingStored) {
    EngineFixture F;
    F.Server.Route("/", Late(GetParam().Response));
    F.Server.Route("/a.html", Page("<html>a</html>"));
    F.Server.Route("/favicon.ico", HttpTestResponse::Text("icon", "image/x-icon"));
    F.Engine->SetThreadCount(2);
    F.Engine->SetTimeOut(1);
    TSite& Site = F.NewSite("broken");
    F.Engine->AddSite(Site, TSiteAction::Strip, false, false);
    ASSERT_TRUE(F.WaitForDone(1));
    EXPECT_EQ(F.Done[0].EndStatus, TEndStatus::NotStarted);
    EXPECT_FALSE(std::filesystem::exists(Site.Folder() + "index.html"));
    EXPECT_FALSE(std::filesystem::exists(Site.Folder() + "a.html"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartPageFailure,
    ::testing::Values(StartCase{"CutInChunk", CutInChunk()},
                      StartCase{"LengthBeyondBody", LengthBeyondBody()},
                      StartCase{"CutInHeader", CutInHeader()},
                      StartCase{"CookieFlood", CookieFlood()}, StartCase{"NoAnswer", NoAnswer()},
                      StartCase{"RedirectsToItself", HttpTestResponse::Redirect(302, "/")},
                      StartCase{"Missing", Status(404)}, StartCase{"ServerError", Status(500)}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A home page moved from one folder to another keeps its local name: the
// redirected start record gives the name up to its target, whose transfer
// may run beside the redirection's on another slot. The end of the one never
// removes the file of the other, whichever answers first.
TEST(RunEnd, AStartPageMovedToAnAddressOfTheSameLocalNameIsCopiedWithManySlots) {
    struct Case {
        const char* Name;
        std::chrono::milliseconds Redirect, Target; // delays of the two answers
        int Slots;
    };
    const Case Cases[] = {{"target at once", 0ms, 0ms, 2},
                          {"target late", 0ms, 300ms, 8},
                          {"redirection late", 300ms, 0ms, 8},
                          {"one slot", 0ms, 300ms, 1}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        EngineFixture F;
        HttpTestResponse Moved = HttpTestResponse::Redirect(301, "/lmdb/index.html");
        Moved.Delay = C.Redirect;
        F.Server.Route("/moved/index.html", Moved);
        HttpTestResponse Home = Page("<html><body><a href=\"a.html\">a</a> "
                                     "<a href=\"b.html\">b</a></body></html>");
        Home.Delay = C.Target;
        F.Server.Route("/lmdb/index.html", Home);
        F.Server.Route("/lmdb/a.html", Page("<html>a</html>"));
        F.Server.Route("/lmdb/b.html", Page("<html>b</html>"));
        F.Engine->SetThreadCount(C.Slots);
        TSite& Site = F.NewSite("moved", "/moved/index.html");
        F.Engine->AddSite(Site, TSiteAction::Strip, false, false);
        ASSERT_TRUE(F.WaitForDone(1));
        EXPECT_EQ(F.Done[0].EndStatus, TEndStatus::CompleteWorking);
        EXPECT_NE(ReadFileText(Site.Folder() + "index.html").find("a.html"), std::string::npos);
        EXPECT_TRUE(std::filesystem::exists(Site.Folder() + "a.html"));
        EXPECT_TRUE(std::filesystem::exists(Site.Folder() + "b.html"));
        const std::string Log = ReadFileText(EngineFixture::DataFolder(Site) + "Strip.log");
        EXPECT_EQ(Log.find("StreamError"), std::string::npos) << Log;
    }
}

// A server that sends a byte now and then is never idle, yet never done:
// the file ends TimedOut once it has been slower than the floor for the
// time-out's window, the header as the body.
TEST(RunEnd, AFileThatTricklesEndsTimedOutWithinTheWindow) {
    struct Case {
        const char* Name;
        HttpTestResponse Response;
    };
    HttpTestResponse Body = HttpTestResponse::Text(std::string(4000, 'x'), "image/png");
    Body.BodyByteDelay = 50ms;
    HttpTestResponse Header = HttpTestResponse::Text("slow", "image/png");
    for (int I = 0; I < 8; ++I)
        Header.Headers.emplace_back("X-Padding-" + std::to_string(I), std::string(40, 'p'));
    Header.HeaderByteDelay = 50ms;
    const Case Cases[] = {{"body", Body}, {"header", Header}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        EngineFixture F;
        F.Server.Route("/", Page("<html><body><img src=\"slow.png\"></body></html>"));
        F.Server.Route("/slow.png", C.Response);
        F.Engine->SetThreadCount(2);
        F.Engine->SetTimeOut(1);
        TSite& Site = F.NewSite("trickle");
        F.Engine->AddSite(Site, TSiteAction::Strip, false, false);
        ASSERT_TRUE(F.WaitForDone(1));
        EXPECT_EQ(F.Done[0].EndStatus, TEndStatus::CompleteWorking);
        const std::string Log = ReadFileText(EngineFixture::DataFolder(Site) + "Strip.log");
        EXPECT_NE(Log.find(F.Server.Url("/slow.png") + " TimedOut"), std::string::npos) << Log;
        EXPECT_FALSE(std::filesystem::exists(Site.Folder() + "slow.png"));
    }
}

TEST(RunEnd, AStartAddressWithSlashesInItsQueryIsFetchedAndStored) {
    EngineFixture F;
    F.Server.Route("/dir/", Page("<html><body><a href=\"a.html\">a</a></body></html>"));
    F.Server.Route("/dir/a.html", Page("<html>a</html>"));
    F.Engine->SetThreadCount(2);
    TSite& Site = F.NewSite("query", "/dir/?folder=/x/");
    F.Engine->AddSite(Site, TSiteAction::Strip, false, false);
    ASSERT_TRUE(F.WaitForDone(1));
    EXPECT_EQ(F.Done[0].EndStatus, TEndStatus::CompleteWorking);
    EXPECT_EQ(Site.RemoteRoot(), F.Server.Url("/dir/"));
    bool Asked = false;
    for (const HttpTestRequest& Request : F.Server.Requests())
        Asked = Asked || Request.Target == "/dir/?folder=/x/";
    EXPECT_TRUE(Asked);
    EXPECT_TRUE(std::filesystem::exists(Site.Folder() + "a.html"));
}

// A start address of a folder with a query is stored under a name a file
// manager shows: the folder's index page, numbered, never a dot file.
TEST(RunEnd, AStartPageWithAQueryIsNeverStoredAsAHiddenFile) {
    for (const char* Start : {"/c7/?folder=/tmp/x/", "/c7/?a=b", "/?q=1"}) {
        SCOPED_TRACE(Start);
        EngineFixture F;
        F.Server.Route("/c7/", Page("<html><body>start</body></html>"));
        F.Server.Route("/", Page("<html><body>start</body></html>"));
        F.Engine->SetThreadCount(2);
        TSite& Site = F.NewSite("query", Start);
        F.Engine->AddSite(Site, TSiteAction::Strip, false, false);
        ASSERT_TRUE(F.WaitForDone(1));
        EXPECT_EQ(F.Done[0].EndStatus, TEndStatus::CompleteWorking);
        const std::filesystem::path Root(Site.RootFile());
        EXPECT_EQ(Root.parent_path().string() + "/", Site.Folder());
        EXPECT_FALSE(Root.filename().string().starts_with(".")) << Root;
        EXPECT_NE(ReadFileText(Root.string()).find("start"), std::string::npos) << Root;
        for (const auto& Entry : std::filesystem::directory_iterator(Site.Folder()))
            EXPECT_FALSE(Entry.path().filename().string().starts_with(".")) << Entry.path();
    }
}

// Every step of the chain is a record of its own ("Location: a/" leads one
// folder deeper each time): the relocations still count from the link that
// began it.
TEST(RunEnd, ARelocationChainAcrossRecordsStopsAtTwentyHops) {
    struct Case {
        const char* Start;
        std::uint8_t EndStatus;
    };
    // Started on the chain, the run has no start page; reached through a
    // link, the chain is one file that failed.
    const Case Cases[] = {{"/loop/", TEndStatus::NotStarted},
                          {"/home.html", TEndStatus::CompleteWorking}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Start);
        EngineFixture F;
        F.Server.Route("/loop/*", HttpTestResponse::Redirect(302, "a/"));
        F.Server.Route("/home.html", Page("<html><a href=\"/loop/\">loop</a></html>"));
        F.Engine->SetThreadCount(2);
        TSite& Site = F.NewSite("chain", C.Start);
        TClientData& Run = F.Engine->AddSite(Site, TSiteAction::Strip, false, false);
        int FirstLevel = -1;
        bool SameLevel = true;
        Run.OnFileProcessed = [&](TClientData& Sender) {
            TDiskFileList& List = Sender.FileList();
            for (int I = 0; I < List.Count(); ++I) {
                auto Item = List.GetItem(I);
                if (Item->URL().find("/loop/") != std::string::npos) {
                    FirstLevel = FirstLevel < 0 ? Item->Level() : FirstLevel;
                    SameLevel = SameLevel && Item->Level() == FirstLevel;
                }
                List.ReleaseItem(Item);
            }
        };
        ASSERT_TRUE(F.WaitForDone(1));
        EXPECT_EQ(F.Done[0].EndStatus, C.EndStatus);
        EXPECT_EQ(RequestsUnder(F.Server, "/loop/a/"), TClientData::MaxRelocations);
        // A redirection's target is a link of the same depth.
        EXPECT_TRUE(SameLevel);
    }
}

// The file system's free space falls below what the downloads must leave:
// the file stops with a disk error and the run pauses, to be continued.
TEST(RunEnd, AFileThatWouldEatTheDiskReserveStopsAndPausesTheRun) {
    EngineFixture F;
    F.Server.Route("/", Page(HomePage));
    F.Engine->SetThreadCount(1);
    const std::int32_t Saved = MinFreeSpace;
    MinFreeSpace = std::numeric_limits<std::int32_t>::max();
    TSite& Site = F.NewSite("full");
    F.Engine->AddSite(Site, TSiteAction::Strip, false, false);
    const bool Ended = F.WaitForDone(1);
    MinFreeSpace = Saved;
    ASSERT_TRUE(Ended);
    EXPECT_EQ(F.Done[0].EndStatus, TEndStatus::AbortedWorking);
    EXPECT_EQ(F.Done[0].PausedState, 1);
    EXPECT_FALSE(std::filesystem::exists(Site.Folder() + "index.html"));
    EXPECT_NE(ReadFileText(EngineFixture::DataFolder(Site) + "Strip.log")
                  .find("Not enough free disk space"),
              std::string::npos);
}

TEST(RunEnd, TheOwnerMayFreeTheEngineInsideOnSiteDone) {
    EngineFixture F;
    TSite& Site = F.NewSite("freed");
    F.StoreFetchedPages(Site, {"index.html"});
    bool Called = false;
    F.Engine->OnSiteDone = [&](TDLEngine&, TClientData&) {
        Called = true;
        F.Engine.reset();
    };
    F.ParseOnly(Site);
    ASSERT_TRUE(RunEventLoopUntil([&] { return Called; }));
    // Whatever the engine had left to do after the event runs now, if it
    // was queued.
    RunEventLoopFor(100ms);
    EXPECT_EQ(F.Engine, nullptr);
    EXPECT_TRUE(std::filesystem::exists(Site.Folder() + "index.html"));
}

TEST(RunEnd, ADamagedFileListStopsTheRunAndIsKept) {
    EngineFixture F;
    TSite& Site = F.NewSite("damaged");
    F.StoreFetchedPages(Site, {"index.html", "a.html", "b.html"});
    const std::string Name = EngineFixture::DataFolder(Site) + "FileList.dat";
    std::string Bytes = ReadFileText(Name);
    // Cut inside the last record, as a crash or a full disk leaves it.
    Bytes.resize(Bytes.size() - 30);
    WriteFileText(Name, Bytes);
    std::string Message;
    try {
        F.Engine->AddSite(Site, TSiteAction::ContinueStrip, false, false);
    } catch (const EFileListError& Error) {
        Message = Error.what();
    }
    EXPECT_NE(Message.find(Name), std::string::npos) << Message;
    EXPECT_NE(Message.find("Repair"), std::string::npos) << Message;
    EXPECT_EQ(F.Engine->GetClientCount(), 0);
    EXPECT_FALSE(Site.Running());
    EXPECT_EQ(ReadFileText(Name), Bytes);
    EXPECT_FALSE(std::filesystem::exists(Name + ".bak"));
    EXPECT_FALSE(std::filesystem::exists(EngineFixture::DataFolder(Site) + "FileList.bak"));
}

TEST(RunEnd, OneRunAtATimeForASiteAndForAFolder) {
    EngineFixture F;
    TSite& Site = F.NewSite("once");
    F.StoreFetchedPages(Site, {"index.html"});
    TSite& Twin = F.NewSite("twin");
    Twin.SetFolder(Site.Folder());
    TSite& Other = F.NewSite("other");
    F.StoreFetchedPages(Other, {"index.html"});

    F.ParseOnly(Site);
    EXPECT_TRUE(Site.Running());
    EXPECT_THROW(F.ParseOnly(Site), EDLEngineError);
    EXPECT_THROW(F.ParseOnly(Twin), EDLEngineError);
    EXPECT_FALSE(Twin.Running());
    F.ParseOnly(Other);
    EXPECT_EQ(F.Engine->GetClientCount(), 2);

    // The site is free again when its owner hears that it is done, and may
    // start again from there.
    bool RunningAtDone = true;
    F.Engine->OnSiteDone = [&](TDLEngine&, TClientData& Run) {
        if (&Run.Site() == &Site)
            RunningAtDone = Site.Running();
        F.Done.push_back({Run.Site().Name(), Run.EndStatus, 0, &Run});
    };
    ASSERT_TRUE(F.WaitForDone(2));
    EXPECT_FALSE(RunningAtDone);
    EXPECT_FALSE(Site.Running());
    EXPECT_FALSE(Other.Running());
    F.ParseOnly(Twin);
    EXPECT_TRUE(Twin.Running());
    ASSERT_TRUE(F.WaitForDone(3));
}

// The parse after a pause of a site nested many folders deep: each folder is
// looked at once, not once for every file below it (the parse of a few
// thousand files thousands of folders deep took minutes).
TEST(RunEnd, TheParseOfADeepSiteLooksAtEachFolderOnce) {
    constexpr int Depth = 60;
    const std::string Folder = MakeTempFolder("deep");
    TDiskFileList List("", Folder);
    std::string Path;
    for (int Level = 1; Level <= Depth; ++Level) {
        Path += "d/";
        const int Index = List.AddFile("http://site.test/" + Path + "f.png", std::string(),
                                       Folder + Path + "f.png", 0, 0, 0, -1, std::string(), 0);
        auto Item = List.GetItem(Index);
        Item->SetStatus(TDownloadState::Success);
        Item->SetFileOnDisk(true);
        Item->SetFileType("image/png");
        List.ReleaseItem(Item);
        std::filesystem::create_directories(Folder + Path);
        WriteFileText(Folder + Path + "f.png.temp", "png");
    }
    TSiteParseSettings Settings;
    Settings.Name = "deep";
    Settings.Folder = Folder;
    Settings.StartURL = "http://site.test/";
    TSiteData Job(nullptr, List, TSiteAction::Strip, 1, Settings);
    TRecordedProgress Progress;
    ParseSite(Job, Progress);
    EXPECT_TRUE(std::filesystem::exists(Folder + Path + "f.png"));
    EXPECT_LE(Job.FolderLooks, Depth);
}

} // namespace
