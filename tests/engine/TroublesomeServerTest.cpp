// Servers that answer badly, and a disk that fills: a server that hangs up
// on some addresses is still there, a trickle ends within one window of the
// speed floor, a Basic login is asked for once, and a disk down to its floor
// pauses the run with the reason and keeps what arrived.
#include "engine/pool/HttpFile.h"
#include "engine/pool/TransferStatus.h"
#include "platform/FreeSpace.h"
#include "tests/engine/DLEngineFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace testsupport;
using namespace std::chrono_literals;

namespace {

std::string Links(const std::vector<std::string>& Paths) {
    std::string Page = "<html><body>";
    for (const std::string& Path : Paths)
        Page += "<a href=\"" + Path + "\">x</a>";
    return Page + "</body></html>";
}

std::vector<std::string> Numbered(const std::string& Prefix, int Count) {
    std::vector<std::string> Paths;
    for (int N = 0; N < Count; ++N)
        Paths.push_back(Prefix + std::to_string(N) + ".html");
    return Paths;
}

// The record of URL as the run left it.
struct TRecord {
    TDownloadState State = TDownloadState::NewWaiting;
    std::string Reason;
    int StatusCode = 0;
    int SocketError = 0;
};

// As the saved file list holds it.
TRecord RecordOf(const TSite& Site, const std::string& URL) {
    TDiskFileList List(Site.OldFolder(), Site.Folder());
    List.LoadFromFile(EngineFixture::DataFolder(Site) + "FileList.cfg", {});
    TRecord Found;
    const int Index = List.IndexOfRequest(URL, "");
    if (Index < 0)
        return Found;
    std::unique_ptr<PFileData> Item = List.GetItem(Index);
    Found = {Item->Status(), Item->ReasonPhrase(), Item->StatusCode(), Item->SocketError()};
    List.ReleaseItem(Item);
    return Found;
}

std::size_t RequestsFor(const HttpTestServer& Server, const std::string& Path) {
    std::size_t Count = 0;
    for (const HttpTestRequest& Request : Server.Requests())
        Count += Request.Path == Path ? 1 : 0;
    return Count;
}

// The file system of the copy as a test wants it: Room bytes free before a
// file is written, less what each file written so far holds.
struct TSmallDisk {
    explicit TSmallDisk(std::int64_t Room) {
        platform::SetSpaceOfFileHook([Room](int Fd, platform::FileSystemSpace& Space) {
            struct stat Written {};
            if (::fstat(Fd, &Written) != 0)
                return false;
            Space.Size = std::int64_t(10) << 20;
            Space.Available = Room - static_cast<std::int64_t>(Written.st_size);
            return true;
        });
    }
    ~TSmallDisk() { platform::SetSpaceOfFileHook(nullptr); }
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;
};

// Options changed for one case, set back afterwards.
struct TOptions {
    TOptions() : FRetries(Retries), FFloor(MinFreeSpace) {}
    ~TOptions() {
        Retries = FRetries;
        MinFreeSpace = FFloor;
    }
    TOptions(const TOptions&) = delete;
    TOptions& operator=(const TOptions&) = delete;
    std::int32_t FRetries, FFloor;
};

struct TCase {
    const char* Name;
    // Routes the site on the server and sets the site and options up.
    std::function<void(EngineFixture&, TSite&)> Prepare;
    // The user pauses the first run after this many files (0: never).
    int PauseAfter;
    // Continues tried while the run has not completed.
    int Continues;
    // The end of the last run and why it paused itself, or why it did not
    // start (empty: neither).
    std::uint8_t EndStatus;
    std::string Reason;
    // What else the case shows, on the last run.
    std::function<void(EngineFixture&, TSite&)> Check;
};

// A page linking to Path and three quick pages (five files with the
// program's icon request); Path is never answered (its server holds the
// connection) for its first Silent requests (-1: never), then answers. A
// transfer gives up after a second without an answer, and is not tried
// again within a run.
void RouteNoAnswer(EngineFixture& F, const std::string& Path, int Silent) {
    F.Server.Route("/", HttpTestResponse::Text(Links({"/q0.html", "/q1.html", "/q2.html", Path}),
                                               "text/html"));
    F.Server.Route("/q*", HttpTestResponse::Text("<html>q</html>", "text/html"));
    auto Requests = std::make_shared<std::atomic<int>>(0);
    F.Server.Route(Path, [Requests, Silent](const HttpTestRequest&) {
        if (Silent >= 0 && ++*Requests > Silent)
            return HttpTestResponse::Text("<html>late</html>", "text/html");
        HttpTestResponse Stall;
        Stall.Stall = true;
        return Stall;
    });
    Retries = 1;
    F.Engine->SetTimeOut(1);
    F.Engine->SetThreadCount(5);
}

const std::int64_t BigSize = 6 << 20;

std::string BigBody() {
    std::string Body(BigSize, '\0');
    for (std::size_t I = 0; I < Body.size(); ++I)
        Body[I] = static_cast<char>('a' + (I * 7 + I / 4096) % 26);
    return Body;
}

std::vector<TCase> Cases() {
    const std::vector<std::string> Good = Numbered("/good", 30);
    const std::vector<std::string> Hangups = Numbered("/hangup", 20);
    std::vector<std::string> All = Good;
    All.insert(All.end(), Hangups.begin(), Hangups.end());
    return {
        // Twenty addresses whose server closes the connection without an
        // answer (a crashing script): the site is there, the copy completes
        // at the first continue after the user's pause, and each such file
        // says what happened.
        {"HangUps",
         [All](EngineFixture& F, TSite&) {
             F.Server.Route("/", HttpTestResponse::Text(Links(All), "text/html"));
             F.Server.Route("/good*", HttpTestResponse::Text("<html>good</html>", "text/html"));
             HttpTestResponse Hangup;
             Hangup.Hangup = true;
             F.Server.Route("/hangup*", Hangup);
             F.Engine->SetThreadCount(5);
         },
         5, 3, TEndStatus::CompleteWorking, "",
         [Good, Hangups](EngineFixture& F, TSite& Site) {
             EXPECT_EQ(F.Done.size(), 2u) << "one continue completes the copy";
             for (const std::string& Path : Good)
                 EXPECT_TRUE(std::filesystem::exists(Site.Folder() + Path.substr(1))) << Path;
             for (const std::string& Path : Hangups) {
                 const TRecord Record = RecordOf(Site, F.Server.Url(Path));
                 EXPECT_EQ(Record.State, TDownloadState::Aborted) << Path;
                 EXPECT_EQ(Record.Reason, "The server closed the connection without an answer")
                     << Path;
                 // The site's Errors grid tells the same, not a user's abort.
                 std::string Shown, Description;
                 GetDownloadStateText(Record.State, Record.StatusCode, Record.SocketError, Shown,
                                      Description);
                 EXPECT_EQ(Description, "The server closed the connection without an answer.")
                     << Path;
             }
         }},
        // A start page whose server hangs up: the run did not start, and
        // says why.
        {"HangUpOnTheStartPage",
         [](EngineFixture& F, TSite&) {
             HttpTestResponse Hangup;
             Hangup.Hangup = true;
             F.Server.Route("/", Hangup);
             F.Engine->SetThreadCount(2);
         },
         0, 0, TEndStatus::NotStarted, "The server closed the connection without an answer",
         [](EngineFixture&, TSite&) {}},
        // A file trickled below the speed floor ends after one window: a
        // second try would trickle as slowly.
        {"Trickle",
         [](EngineFixture& F, TSite&) {
             F.Server.Route("/", HttpTestResponse::Text(Links({"/slow.txt"}), "text/html"));
             HttpTestResponse Slow = HttpTestResponse::Text(std::string(400, 's'));
             Slow.BodyByteDelay = 50ms;
             F.Server.Route("/slow.txt", Slow);
             Retries = 3;
             F.Engine->SetTimeOut(1);
             F.Engine->SetThreadCount(2);
         },
         0, 0, TEndStatus::CompleteWorking, "",
         [](EngineFixture& F, TSite& Site) {
             EXPECT_EQ(RequestsFor(F.Server, "/slow.txt"), 1u);
             const TRecord Record = RecordOf(Site, F.Server.Url("/slow.txt"));
             EXPECT_EQ(Record.State, TDownloadState::TimedOut);
             EXPECT_EQ(Record.Reason, "The server sent less than 256 bytes a second for 1 second");
         }},
        // A site behind a Basic login: only the first request meets the
        // challenge, every later one carries the login at once.
        {"BasicLogin",
         [](EngineFixture& F, TSite& Site) {
             HttpTestResponse Home = HttpTestResponse::Text(Links(Numbered("/p", 10)), "text/html");
             HttpTestResponse Page = HttpTestResponse::Text("<html>p</html>", "text/html");
             for (HttpTestResponse* Locked : {&Home, &Page}) {
                 Locked->User = "angler";
                 Locked->Password = "s3cret";
             }
             F.Server.Route("/", Home);
             F.Server.Route("/p*", Page);
             Site.SetLogin(true);
             Site.SetUserName("angler");
             Site.SetPassword("s3cret");
             F.Engine->SetThreadCount(5);
         },
         0, 0, TEndStatus::CompleteWorking, "",
         [](EngineFixture& F, TSite&) {
             // Each page is asked for once, with the login.
             for (const std::string& Path : Numbered("/p", 10)) {
                 std::vector<bool> Logins;
                 for (const HttpTestRequest& Request : F.Server.Requests())
                     if (Request.Path == Path)
                         Logins.push_back(Request.HasHeader("Authorization"));
                 EXPECT_EQ(Logins, std::vector<bool>{true}) << Path;
             }
         }},
        // One address whose server never answers it: the user pauses while
        // it is fetched, the rest being done, so that each continue meets no
        // answer first and takes the server for away again. The address
        // waits for a few continues, then it is given up and the copy
        // completes.
        {"AnAddressNeverAnswered",
         [](EngineFixture& F, TSite&) { RouteNoAnswer(F, "/silent.html", -1); }, 5, 6,
         TEndStatus::CompleteWorking, "",
         [](EngineFixture& F, TSite& Site) {
             // The user's pause, then one run for each time it met no answer.
             EXPECT_EQ(F.Done.size(), std::size_t(1 + TClientData::MaxUnansweredRuns));
             const TRecord Record = RecordOf(Site, F.Server.Url("/silent.html"));
             EXPECT_EQ(Record.State, TDownloadState::TimedOut);
             EXPECT_EQ(Record.Reason, "The server gave no answer in 3 runs (Timed out)");
         }},
        // The same address answers at the second continue: it is fetched.
        {"AnAddressAnsweredOnALaterContinue",
         [](EngineFixture& F, TSite&) { RouteNoAnswer(F, "/silent.html", 2); }, 5, 6,
         TEndStatus::CompleteWorking, "",
         [](EngineFixture& F, TSite& Site) {
             EXPECT_EQ(F.Done.size(), 3u);
             EXPECT_EQ(ReadFileText(Site.Folder() + "silent.html"), "<html>late</html>");
         }},
        // A start address that redirects on and on, never in a circle: the
        // chain is only too long.
        {"EndlessRedirectChain",
         [](EngineFixture& F, TSite& Site) {
             F.Server.Route("/loop/*", HttpTestResponse::Redirect(302, "a/"));
             Site.SetStartURL(F.Server.Url("/loop/"));
             F.Engine->SetThreadCount(2);
         },
         0, 0, TEndStatus::NotStarted,
         "the start address was redirected too many times (more than 20)",
         [](EngineFixture&, TSite&) {}},
        // The same with each address a sibling of the last, numbered.
        {"NumberedRedirectChain",
         [](EngineFixture& F, TSite& Site) {
             for (int N = 1; N <= 30; ++N)
                 F.Server.Route("/r" + std::to_string(N),
                                HttpTestResponse::Redirect(302, "/r" + std::to_string(N + 1)));
             Site.SetStartURL(F.Server.Url("/r1"));
             F.Engine->SetThreadCount(5);
         },
         0, 0, TEndStatus::NotStarted,
         "the start address was redirected too many times (more than 20)",
         [](EngineFixture&, TSite&) {}},
        // Addresses that redirect round in a circle of three: followed, the
        // chain would never end, and no target lies outside the copy.
        {"RedirectCircle",
         [](EngineFixture& F, TSite& Site) {
             for (int N = 1; N <= 3; ++N)
                 F.Server.Route("/c" + std::to_string(N),
                                HttpTestResponse::Redirect(302, "/c" + std::to_string(N % 3 + 1)));
             Site.SetStartURL(F.Server.Url("/c1"));
             F.Engine->SetThreadCount(5);
         },
         0, 0, TEndStatus::NotStarted,
         "the start address was redirected too many times (more than 20)",
         [](EngineFixture&, TSite&) {}},
        // One endless body (no length) on a disk with little room: the run
        // pauses at the floor and says why, long before the disk is full.
        {"EndlessBodyOnASmallDisk",
         [](EngineFixture& F, TSite&) {
             F.Server.Route("/", HttpTestResponse::Text(Links({"/endless.bin"}), "text/html"));
             HttpTestResponse Endless = HttpTestResponse::Text(BigBody(), "application/x-data");
             Endless.NoContentLength = true;
             Endless.KeepAlive = false;
             F.Server.Route("/endless.bin", Endless);
             MinFreeSpace = 1;
             F.Engine->SetThreadCount(2);
         },
         0, 0, TEndStatus::AbortedWorking,
         "The disk of the copy is nearly full (Not enough free disk space: ",
         [](EngineFixture& F, TSite& Site) {
             EXPECT_EQ(F.Done.back().PausedState, 1);
             EXPECT_FALSE(std::filesystem::exists(Site.Folder() + "endless.bin"));
             // Without a length there is nothing to resume: no part is kept.
             EXPECT_FALSE(std::filesystem::exists(Site.Folder() + "endless.bin.temp.1"));
         }},
        // A large file on a disk with little room: the pause keeps what
        // arrived, and the continue, once there is room, asks only for the
        // rest.
        {"LargeFileResumedOnceThereIsRoom",
         [](EngineFixture& F, TSite&) {
             F.Server.Route("/", HttpTestResponse::Text(Links({"/big.bin"}), "text/html"));
             HttpTestResponse Big = HttpTestResponse::Text(BigBody(), "application/x-data");
             Big.Ranges = true;
             Big.Headers.emplace_back("ETag", "\"v1\"");
             F.Server.Route("/big.bin", Big);
             MinFreeSpace = 1;
             F.Engine->SetThreadCount(2);
         },
         0, 1, TEndStatus::CompleteWorking, "",
         [](EngineFixture& F, TSite& Site) {
             ASSERT_EQ(F.Done.size(), 2u);
             EXPECT_EQ(F.Done[0].EndStatus, TEndStatus::AbortedWorking);
             EXPECT_EQ(ReadFileText(Site.Folder() + "big.bin"), BigBody());
             std::vector<std::string> Ranges;
             for (const HttpTestRequest& Request : F.Server.Requests())
                 if (Request.Path == "/big.bin")
                     Ranges.push_back(Request.Header("Range"));
             ASSERT_EQ(Ranges.size(), 2u);
             EXPECT_EQ(Ranges[0], "");
             EXPECT_EQ(Ranges[1].rfind("bytes=", 0), 0u) << Ranges[1];
             EXPECT_NE(Ranges[1], "bytes=0-");
         }},
    };
}

TEST(TroublesomeServer, EachCaseEndsAsAUserExpects) {
    for (const TCase& C : Cases()) {
        SCOPED_TRACE(C.Name);
        TOptions Saved;
        EngineFixture F;
        TSite& Site = F.NewSite(C.Name);
        C.Prepare(F, Site);
        std::string Reason;
        F.Engine->OnSiteDone = [&F, &Reason](TDLEngine&, TClientData& Run) {
            F.Done.push_back({Run.Site().Name(), Run.EndStatus, Run.Site().PausedState(), &Run});
            Reason =
                Run.EndStatus == TEndStatus::NotStarted ? Run.NotStartedText : Run.StoppedAnswering;
        };
        // The disk cases start with little room: 3 MB, 1 MB of which stays
        // free.
        std::optional<TSmallDisk> Disk;
        if (MinFreeSpace > 0)
            Disk.emplace(std::int64_t(3) << 20);
        F.Engine->AddSite(Site, TSiteAction::Strip, false, false);
        if (C.PauseAfter > 0) {
            ASSERT_TRUE(RunEventLoopUntil([&] { return F.FilesDone >= C.PauseAfter; }));
            F.Engine->QuickPauseAll();
        }
        ASSERT_TRUE(F.WaitForDone(1));
        for (int N = 0; N < C.Continues && F.Done.back().EndStatus != TEndStatus::CompleteWorking;
             ++N) {
            // Room on the disk again.
            Disk.reset();
            const std::size_t Before = F.Done.size();
            F.Engine->AddSite(Site, TSiteAction::ContinueStrip, false, false);
            ASSERT_TRUE(F.WaitForDone(Before + 1));
        }
        EXPECT_EQ(F.Done.back().EndStatus, C.EndStatus);
        if (C.Reason.empty())
            EXPECT_EQ(Reason, "");
        else
            EXPECT_EQ(Reason.rfind(C.Reason, 0), 0u) << Reason;
        C.Check(F, Site);
    }
}

} // namespace
