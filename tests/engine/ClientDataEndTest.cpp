#include "tests/engine/SiteRunFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using testsupport::HttpTestRequest;
using testsupport::HttpTestResponse;
using testsupport::SiteRunFixture;

namespace {

bool Exists(const std::string& Path) {
    return std::filesystem::exists(Path);
}

// What the parse thread does with the fetched files: each ".temp" copy
// written into its final name.
void ParseFetched(const std::string& Folder) {
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder)) {
        const std::string Name = Entry.path().string();
        if (Name.size() > 5 && Name.ends_with(".temp"))
            std::filesystem::rename(Name, Name.substr(0, Name.size() - 5));
    }
}

} // namespace

TEST(ClientDataEnd, UpdateDeletesOnlyWhatTheServerSaysIsGoneAndHandsBackTheRest) {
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
        ParseFetched(F.Folder);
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
        // after a server error, the stored copy goes to the parse again.
        EXPECT_FALSE(Exists(F.Folder + "gone.png"));
        EXPECT_EQ(Exists(F.Folder + "gone.png.temp"), !DeleteOnUpdate);
        EXPECT_FALSE(Exists(F.Folder + "busy.png"));
        EXPECT_EQ(testsupport::ReadFileText(F.Folder + "busy.png.temp"), "busy");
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

TEST(ClientDataEnd, ADiskErrorStopsTheRunAndCompletesItOnceWithoutParsing) {
    SiteRunFixture F;
    F.Server.Route("/", HttpTestResponse::Text("<img src=\"pic.png\"><img src=\"slow.png\">"
                                               "<a href=\"later.html\">l</a>",
                                               "text/html"));
    F.Server.Route("/pic.png", HttpTestResponse::Text(std::string(100000, 'p'), "image/png"));
    HttpTestResponse Slow;
    Slow.Stall = true;
    F.Server.Route("/slow.png", Slow);
    // The file's part file leads to a device that is always full.
    std::filesystem::create_symlink("/dev/full", F.Folder + "pic.png.temp.part");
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
    // Nothing was asked for after the disk error.
    EXPECT_EQ(F.Server.Requests().back().Path, "/pic.png");
    EXPECT_NE(F.StripLog().find("***Stream Error"), std::string::npos);
}
