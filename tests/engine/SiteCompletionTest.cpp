#include "engine/SiteCompletion.h"
#include "foundation/GlobalLocations.h"
#include "tests/engine/ProgramPages.h"
#include "tests/engine/SiteRunFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

bool Exists(const std::string& Path) {
    return std::filesystem::exists(Path);
}

// A run prepared for its site (its records made, nothing fetched), ready
// for its completion.
class SiteCompletion : public ::testing::Test {
protected:
    SiteCompletion() {
        F.Site.SetStartURL(F.Server.Url("/a/page.html"));
        Run = &F.MakeRun(TSiteAction::Strip);
        Run->InitialiseDownload();
        Run->OnParseFinished = [this](TClientData&) { ++Finished; };
    }

    std::vector<bool> Marks() {
        std::vector<bool> All;
        for (int Index = 0; Index < Run->FileList().Count(); ++Index)
            F.WithRecord(Index, [&](PFileData& R) { All.push_back(R.ContinueThisGo()); });
        return All;
    }

    SiteRunFixture F;
    TClientData* Run = nullptr;
    int Finished = 0;
};

} // namespace

TEST_F(SiteCompletion, AParseErrorBecomesTheEndStatus) {
    Run->EndStatus = TEndStatus::CompleteWorking;
    ParseDone(*Run, 0);
    EXPECT_EQ(Run->EndStatus, TEndStatus::CompleteWorking);
    EXPECT_EQ(F.StripLog().find("EndStatus error from Parser"), std::string::npos);

    ParseDone(*Run, TEndStatus::ParseError);
    EXPECT_EQ(Run->EndStatus, TEndStatus::ParseError);
    EXPECT_NE(F.StripLog().find("EndStatus error from Parser"), std::string::npos);
    EXPECT_EQ(Finished, 2);
}

TEST_F(SiteCompletion, TheIconIsTheFirstStoredFavicon) {
    struct Case {
        std::vector<std::string> Stored;
        std::string Icon;
    };
    const std::string Data = F.DataFolder();
    const Case Cases[] = {
        {{"02", "03"}, Data + "favicon02.ico"},
        {{"01", "02"}, Data + "favicon01.ico"},
        {{}, "kept.ico"},
    };
    for (const Case& C : Cases) {
        std::filesystem::create_directories(Data);
        for (const char* N : {"01", "02", "03"})
            std::filesystem::remove(Data + "favicon" + N + ".ico");
        for (const std::string& N : C.Stored)
            WriteFileText(Data + "favicon" + N + ".ico", "icon");
        F.Site.SetIconFile("kept.ico");
        ParseDone(*Run, 0);
        EXPECT_EQ(F.Site.IconFile(), C.Icon);
    }
}

TEST_F(SiteCompletion, WritesWhatTheSiteKeepsAndLogsEachStep) {
    ProgramPages Pages;
    const std::string Data = F.DataFolder();
    WriteFileText(Data + "Recover.log", "http://x/\n/x\n");
    WriteFileText(Data + "Segments.dat", "");
    WriteFileText(Data + "FileList.cfg", "");
    std::string StartPage;
    F.WithRecord(0, [&](PFileData& R) {
        R.SetStatus(TDownloadState::Success);
        R.SetFileOnDisk(true);
        StartPage = R.Destination();
    });
    ParseDone(*Run, 0);

    EXPECT_EQ(Finished, 1);
    EXPECT_TRUE(Exists(Data + "whatsnew.html"));
    EXPECT_FALSE(Exists(Data + "Recover.log"));
    EXPECT_TRUE(Exists(Data + "Segments.dat"));
    EXPECT_TRUE(Exists(Data + "FileList.dat"));
    EXPECT_FALSE(Exists(Data + "FileList.cfg"));
    EXPECT_TRUE(Exists(Data + "LinkList.dat"));
    EXPECT_EQ(F.Site.RootFile(), StartPage);

    const std::string Log = F.StripLog();
    std::size_t At = 0;
    for (const std::string& Line :
         {std::string("AfterDownload - Creating reports "), std::string("ParseDone - Completed "),
          "Write file list: " + Data + "FileList.cfg",
          "Write link list: " + Data + "LinkList.dat"}) {
        const std::size_t Found = Log.find(Line, At);
        ASSERT_NE(Found, std::string::npos) << Line;
        At = Found;
    }
    EXPECT_EQ(Log.find("Error"), std::string::npos);
}

TEST_F(SiteCompletion, AFailingStepIsLoggedAndTheOthersStillRun) {
    // No report template where the program looks, and a folder in the way of
    // the file list.
    const std::string Data = F.DataFolder();
    std::filesystem::create_directories(Data + "FileList.dat.tmp");
    F.Site.SetStoreCookies(true);
    F.Site.CookieList().StoreCookies("kept=1; Expires=Wed, 01 Jan 2098 00:00:00 GMT",
                                     F.Server.Url("/"));
    ParseDone(*Run, 0);

    const std::string Log = F.StripLog();
    EXPECT_NE(Log.find("Error creating reports"), std::string::npos);
    EXPECT_NE(Log.find("Error writing file list: "), std::string::npos);
    EXPECT_TRUE(Exists(Data + "LinkList.dat"));
    EXPECT_TRUE(Exists(Data + "Cookies.dat"));
    EXPECT_EQ(Finished, 1);
}

TEST_F(SiteCompletion, OnlyASitePausedWithoutParsingKeepsItsContinueMarks) {
    struct Case {
        std::uint8_t PausedState;
        bool Kept;
    };
    for (const Case& C : {Case{2, true}, Case{0, false}, Case{1, false}, Case{3, false}}) {
        SCOPED_TRACE(static_cast<int>(C.PausedState));
        for (int Index = 0; Index < Run->FileList().Count(); ++Index)
            F.WithRecord(Index, [](PFileData& R) { R.SetContinueThisGo(true); });
        F.Site.SetPausedState(C.PausedState);
        ParseDone(*Run, 0);

        TDiskFileList Stored(F.Site.OldFolder(), F.Site.Folder());
        Stored.LoadFromFile(F.DataFolder() + "FileList.cfg", {});
        ASSERT_EQ(Stored.Count(), Run->FileList().Count());
        ASSERT_GT(Stored.Count(), 1);
        for (int Index = 0; Index < Stored.Count(); ++Index) {
            auto Item = Stored.GetItem(Index);
            EXPECT_EQ(Item->ContinueThisGo(), C.Kept) << Item->URL();
            Stored.ReleaseItem(Item);
        }
    }
}

TEST_F(SiteCompletion, CookiesAreStoredOnlyWhenAskedAndNeverForTheSession) {
    const std::string File = F.DataFolder() + "Cookies.dat";
    for (bool Store : {false, true}) {
        SCOPED_TRACE(Store);
        std::filesystem::remove(File);
        F.Site.SetStoreCookies(Store);
        F.Site.CookieList().StoreCookies("kept=1; Expires=Wed, 01 Jan 2098 00:00:00 GMT",
                                         F.Server.Url("/"));
        F.Site.CookieList().StoreCookies("session=2", F.Server.Url("/"));
        ParseDone(*Run, 0);

        // The session ended with the run.
        EXPECT_EQ(F.Site.CookieList().GetCookies(F.Server.Url("/")), "kept=1");
        EXPECT_EQ(Exists(File), Store);
        if (Store) {
            const std::string Text = ReadFileText(File);
            EXPECT_NE(Text.find("kept"), std::string::npos);
            EXPECT_EQ(Text.find("session"), std::string::npos);
        }
    }
}
