#include "tests/engine/SiteRunFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <sys/resource.h>

using testsupport::HttpTestRequest;
using testsupport::HttpTestResponse;
using testsupport::SiteRunFixture;

namespace {

bool Exists(const std::string& Path) {
    return std::filesystem::exists(Path);
}

} // namespace

TEST(ClientDataEnd, UpdateDeletesOnlyWhatTheServerSaysIsGoneAndKeepsTheRestInPlace) {
    int FilesCounted[2] = {0, 0};
    for (const bool DeleteOnUpdate : {true, false}) {
        SCOPED_TRACE(DeleteOnUpdate);
        SiteRunFixture F;
        bool Outage = false;
        F.Server.Route(
            "/",
            HttpTestResponse::Text(
                "<img src=\"gone.png\"><img src=\"busy.png\"><img src=\"same.png\">", "text/html"));
        for (const std::string Name : {"gone", "busy", "same"})
            F.Server.Route("/" + Name + ".png", [&, Name](const HttpTestRequest&) {
                HttpTestResponse R = HttpTestResponse::Text(Name, "image/png");
                if (Outage && Name == "gone")
                    R.Status = 404;
                if (Outage && Name == "busy")
                    R.Status = 503;
                return R;
            });
        F.Site.SetStartURL(F.Server.Url("/"));
        F.Site.SetQuickUpdate(false);
        F.Site.SetDeleteOnUpdate(DeleteOnUpdate);
        F.Start(TSiteAction::Strip);
        ASSERT_TRUE(F.WaitForEnd());
        F.ParseFetched();
        F.Run->FileList().SaveToFile(F.DataFolder() + "FileList.cfg");
        ASSERT_TRUE(Exists(F.Folder + "gone.png"));

        Outage = true;
        F.Queued = 0;
        TClientData& Run = F.Start(TSiteAction::Update);
        ASSERT_TRUE(F.WaitForEnd());
        EXPECT_EQ(Run.EndStatus, TEndStatus::CompleteWorking);

        // Fetched again: the new copy waits for the parse beside the old.
        EXPECT_TRUE(Exists(F.Folder + "index.html.temp"));
        EXPECT_TRUE(Exists(F.Folder + "same.png.temp"));
        EXPECT_EQ(testsupport::ReadFileText(F.Folder + "same.png.temp"), "same");
        // A 404 deletes the copy only with DeleteOnUpdate; otherwise, and
        // after a server error, the stored copy stays where it is.
        EXPECT_EQ(Exists(F.Folder + "gone.png"), !DeleteOnUpdate);
        EXPECT_FALSE(Exists(F.Folder + "gone.png.temp"));
        EXPECT_EQ(testsupport::ReadFileText(F.Folder + "busy.png"), "busy");
        EXPECT_FALSE(Exists(F.Folder + "busy.png.temp"));
        FilesCounted[DeleteOnUpdate] = F.Site.Files();
    }
    // The deleted copy is no longer counted.
    EXPECT_EQ(FilesCounted[true], FilesCounted[false] - 1);
}

TEST(ClientDataEnd, CookiesOfASiteThatStoresNoneAreNeitherReadNorSent) {
    for (const bool Store : {true, false}) {
        SCOPED_TRACE(Store);
        SiteRunFixture F;
        F.Server.Route("/", [](const HttpTestRequest& R) {
            HttpTestResponse A = HttpTestResponse::Text("<a href=\"a.html\">a</a>", "text/html");
            A.Headers.push_back({"Set-Cookie", "fresh=1; Path=/"});
            A.Headers.push_back({"X-Seen", R.Header("Cookie")});
            return A;
        });
        std::string SentToA;
        F.Server.Route("/a.html", [&](const HttpTestRequest& R) {
            SentToA = R.Header("Cookie");
            return HttpTestResponse::Text("a", "text/html");
        });
        F.Site.SetStartURL(F.Server.Url("/"));
        F.Site.SetStoreCookies(Store);
        // A cookie kept by an earlier run.
        {
            TCookieList Old;
            Old.StoreCookies("old=1; Path=/; Max-Age=86400", F.Server.Url("/"));
            std::filesystem::create_directories(F.DataFolder());
            Old.SaveToFile(F.DataFolder() + "Cookies.dat");
        }
        F.Start(TSiteAction::Strip, 1);
        ASSERT_TRUE(F.WaitForEnd());
        // A cookie set in this run goes to the pages after it either way.
        EXPECT_NE(SentToA.find("fresh=1"), std::string::npos);
        EXPECT_EQ(SentToA.find("old=1") != std::string::npos, Store);
    }
}

namespace {

// Writes that would make a file larger than the limit fail (EFBIG) while it
// lasts, instead of raising SIGXFSZ.
struct FileSizeLimit {
    explicit FileSizeLimit(rlim_t Bytes) {
        getrlimit(RLIMIT_FSIZE, &Saved);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit Limit = Saved;
        Limit.rlim_cur = Bytes;
        setrlimit(RLIMIT_FSIZE, &Limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &Saved); }
    rlimit Saved{};
};

} // namespace

TEST(ClientDataEnd, ADiskErrorStopsTheRunAndCompletesItOnceWithoutParsing) {
    SiteRunFixture F;
    F.Server.Route("/", HttpTestResponse::Text("<img src=\"pic.png\"><img src=\"slow.png\">"
                                               "<a href=\"later.html\">l</a>",
                                               "text/html"));
    F.Server.Route("/pic.png", HttpTestResponse::Text(std::string(100000, 'p'), "image/png"));
    HttpTestResponse Slow;
    Slow.Stall = true;
    F.Server.Route("/slow.png", Slow);
    // No file may grow beyond 50000 bytes, as on a disk that fills up.
    const FileSizeLimit Full(50000);
    F.Site.SetStartURL(F.Server.Url("/"));
    F.Site.SetPrimaryDepth(0);
    TClientData& Run = F.Start(TSiteAction::Strip, 1);
    ASSERT_TRUE(F.WaitForEnd());
    testsupport::RunEventLoopFor(std::chrono::milliseconds(50));

    EXPECT_EQ(Run.EndStatus, TEndStatus::StreamError);
    EXPECT_EQ(F.SiteDonePosted, 1);
    EXPECT_EQ(F.Queued, 0);
    int Index = Run.FileList().IndexOfRequest(F.Server.Url("/pic.png"), "");
    F.WithRecord(Index, [](PFileData& R) { EXPECT_EQ(R.Status(), TDownloadState::StreamError); });
    // Nothing was asked for after the disk error, and the file that could
    // not be written left nothing behind.
    EXPECT_EQ(F.Server.Requests().back().Path, "/pic.png");
    EXPECT_EQ(F.FilesOnDisk(), std::set<std::string>{"index.html.temp"});
    EXPECT_NE(F.StripLog().find("***Stream Error"), std::string::npos);
}

namespace {

struct StoredFile {
    const char* Name;
    TDownloadState State;
    const char* Stored;  // the copy under the final name; nullptr none
    const char* Fetched; // the ".temp" copy; nullptr none
};

void WriteIfGiven(const std::string& Path, const char* Text) {
    if (Text != nullptr)
        testsupport::WriteFileText(Path, Text);
}

} // namespace

TEST(ClientDataEnd, AContinueLeavesStoredFilesInPlaceAndKeepsFetchedCopiesAndPartFiles) {
    SiteRunFixture F;
    F.Site.SetStartURL(F.Server.Url("/"));
    TClientData& First = F.MakeRun(TSiteAction::Strip);
    First.InitialiseDownload();
    const StoredFile Files[] = {
        {"index.html", TDownloadState::Success, "page", nullptr},
        // Untouched by the continue: stays where it is, so the copy browses
        // while the run ends and the parse works.
        {"kept.png", TDownloadState::Success, "old", nullptr},
        // Fetched by the interrupted run and never parsed: the ".temp" copy
        // is the newer one and stays.
        {"fetched.png", TDownloadState::Success, "old", "new"},
        {"checked.png", TDownloadState::TooOld, "old", "new"},
        // Recorded as stored, but gone from the disk.
        {"lost.png", TDownloadState::Success, nullptr, nullptr},
        // Ranges of it wait in part files for a later run.
        {"ranged.png", TDownloadState::Downloading, "old", "part 0"},
    };
    int Ranged = -1;
    for (const StoredFile& File : Files) {
        const std::string Name = File.Name;
        const std::string URL = F.Server.Url(Name == "index.html" ? "/" : "/" + Name);
        int Index = First.FileList().IndexOfRequest(URL, "");
        if (Index < 0)
            Index = First.AddLink(URL, "", "", 0, 0, 0, F.Folder);
        ASSERT_GE(Index, 0) << File.Name;
        F.WithRecord(Index, [&](PFileData& R) {
            R.SetStatus(File.State);
            R.SetRetries(File.State == TDownloadState::Downloading ? 0 : -1);
            R.SetFileOnDisk(true);
            R.SetFileType(Name.ends_with(".html") ? "text/html" : "image/png");
        });
        WriteIfGiven(F.Folder + File.Name, File.Stored);
        WriteIfGiven(F.Folder + File.Name + ".temp", File.Fetched);
        if (File.State == TDownloadState::Downloading)
            Ranged = Index;
    }
    testsupport::WriteFileText(F.Folder + "ranged.png.temp.1", "part 1");
    {
        TDownloadClient Interrupted;
        Interrupted.PausedSegments.Add(Ranged, 0, 0, 0);
        Interrupted.PausedSegments.Add(Ranged, 6, 0, 1);
        Interrupted.WriteSegments(F.DataFolder() + "Segments.dat");
    }
    F.SaveList(false);

    TClientData& Run = F.MakeRun(TSiteAction::ContinueStrip);
    Run.InitialiseDownload();
    Run.PauseAndParse();

    EXPECT_EQ(Run.EndStatus, TEndStatus::AbortedWorking);
    EXPECT_EQ(Run.Phase, TRunPhase::QueuedForParse);
    EXPECT_EQ(F.FilesOnDisk(),
              (std::set<std::string>{"index.html", "kept.png", "fetched.png", "fetched.png.temp",
                                     "checked.png", "checked.png.temp", "ranged.png",
                                     "ranged.png.temp", "ranged.png.temp.1"}));
    EXPECT_EQ(testsupport::ReadFileText(F.Folder + "kept.png"), "old");
    EXPECT_EQ(testsupport::ReadFileText(F.Folder + "fetched.png.temp"), "new");
    EXPECT_EQ(testsupport::ReadFileText(F.Folder + "checked.png.temp"), "new");
    EXPECT_EQ(testsupport::ReadFileText(F.Folder + "ranged.png.temp"), "part 0");
    const std::string Log = F.StripLog();
    EXPECT_EQ(Log.find("Renamed: "), std::string::npos);
    EXPECT_EQ(Log.find("Exception: "), std::string::npos);
    // The pause wrote the ranges again for the next continue.
    TDownloadClient Next;
    Next.ReadSegments(F.DataFolder() + "Segments.dat");
    EXPECT_EQ(Next.PausedSegments.Count(), 2);
    EXPECT_TRUE(Next.PausedSegments.HasFile(Ranged));
}

TEST(ClientDataEnd, ADamagedCookieFileCostsItsCookiesNotTheRun) {
    SiteRunFixture F;
    F.Server.Route("/", HttpTestResponse::Text("home", "text/html"));
    F.Site.SetStartURL(F.Server.Url("/"));
    F.Site.SetStoreCookies(true);
    std::filesystem::create_directories(F.DataFolder());
    testsupport::WriteFileText(F.DataFolder() + "Cookies.dat", "<cookies><cookie name=");
    TClientData& Run = F.Start(TSiteAction::Strip);
    ASSERT_TRUE(F.WaitForEnd());
    EXPECT_EQ(Run.EndStatus, TEndStatus::CompleteWorking);
    EXPECT_NE(F.StripLog().find("Error reading cookies: "), std::string::npos);
    EXPECT_EQ(F.FilesOnDisk(), std::set<std::string>{"index.html.temp"});
}
