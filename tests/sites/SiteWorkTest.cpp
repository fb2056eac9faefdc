#include "sites/SiteWork.h"

#include "foundation/Logging.h"
#include "sites/Site.h"
#include "tests/support/TempHome.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

// The site is held for the length of the work: its Running flag, its
// secrets out of the event log, and a second work refused meanwhile.
TEST(SiteWork, HoldsTheSiteForTheLengthOfTheWork) {
    TSite Site(nullptr, 1);
    Site.SetName("Held");
    Site.SetFolder(testsupport::MakeTempFolder("work"));
    Site.SetPassword("hunter2");
    {
        const TSiteWork Work(Site);
        EXPECT_TRUE(Site.Running());
        EXPECT_THROW(TSiteWork Second(Site), ESiteWorkError);
        EXPECT_TRUE(Site.Running());
        GetLog().Add("Login: http://h/check?pass=hunter2");
        EXPECT_EQ(GetLog().LastMessage(), "Login: http://h/check?pass=*****");
    }
    EXPECT_FALSE(Site.Running());
    GetLog().Add("pass=hunter2");
    EXPECT_EQ(GetLog().LastMessage(), "pass=hunter2");
}

// A work that let the site go early (a run's completion, after which the
// site may start anew) leaves the next work's hold alone when it ends.
TEST(SiteWork, AWorkThatLetTheSiteGoLeavesTheNextOnesHold) {
    TSite Site(nullptr, 1);
    Site.SetFolder(testsupport::MakeTempFolder("work"));
    auto First = std::make_unique<TSiteWork>(Site);
    First->LetGo();
    EXPECT_FALSE(Site.Running());
    const TSiteWork Next(Site);
    First.reset();
    EXPECT_TRUE(Site.Running());
    EXPECT_TRUE(Next.Holds());
}

// The data folder is judged when the work begins and again at every file:
// a link in its place, or at a file's name, is refused.
TEST(SiteWork, TheDataFolderIsJudgedAtEveryFile) {
    const std::string Root = testsupport::MakeTempFolder("work");
    const std::string Folder = Root + "site/";
    const std::string Outside = Root + "outside/";
    fs::create_directories(Folder + "Siteloom");
    fs::create_directories(Outside);
    TSite Site(nullptr, 1);
    Site.SetFolder(Folder);
    const std::string Refusal =
        "The data folder is not a folder of the copy: " + Folder + "Siteloom/";
    {
        const TSiteWork Work(Site);
        EXPECT_EQ(Work.DataFile("FileList.dat"), Folder + "Siteloom/FileList.dat");
        fs::create_symlink(Outside + "x", Folder + "Siteloom/Strip.log");
        EXPECT_FALSE(Work.Data().MayWrite(Folder + "Siteloom/Strip.log"));
        EXPECT_FALSE(Work.Data().MayWrite(Folder + "page.html"));

        fs::rename(Folder + "Siteloom", Root + "kept");
        fs::create_directory_symlink(Outside, Folder + "Siteloom");
        try {
            Work.DataFile("FileList.dat");
            ADD_FAILURE() << "no error";
        } catch (const EDataFolderError& Error) {
            EXPECT_EQ(Error.Message(), Refusal);
        }
        EXPECT_FALSE(Work.Data().Make());
    }
    EXPECT_FALSE(Site.Running());
    try {
        const TSiteWork Refused(Site);
        ADD_FAILURE() << "no error";
    } catch (const EDataFolderError& Error) {
        EXPECT_EQ(Error.Message(), Refusal);
    }
    EXPECT_FALSE(Site.Running());
    EXPECT_TRUE(fs::is_empty(Outside));
}

} // namespace
