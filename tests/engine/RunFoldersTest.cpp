// The folders a run makes for files that never arrive are removed again;
// folders that were in the copy before stay, empty or not.
#include "tests/engine/DLEngineFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace testsupport;

namespace {

TEST(RunFolders, AFailedFileTakesAwayOnlyTheEmptyFoldersTheRunMade) {
    EngineFixture F;
    F.Server.Route("/", HttpTestResponse::Text("<html><body>"
                                               "<img src=\"mine/gone.png\">"
                                               "<img src=\"mine/deep/gone.png\">"
                                               "<img src=\"new/deep/gone.png\">"
                                               "<img src=\"kept/here.png\">"
                                               "<img src=\"kept/gone/gone.png\">"
                                               "</body></html>",
                                               "text/html"));
    F.Server.Route("/kept/here.png", HttpTestResponse::Text("image", "image/png"));
    TSite& Site = F.NewSite("folders");
    // Folders the user made in the copy, one of them empty.
    std::filesystem::create_directories(Site.Folder() + "mine");
    std::filesystem::create_directories(Site.Folder() + "kept");
    F.Engine->SetThreadCount(1);
    F.Engine->AddSite(Site, TSiteAction::Strip, false, false);
    ASSERT_TRUE(F.WaitForDone(1));
    EXPECT_EQ(F.Done[0].EndStatus, TEndStatus::CompleteWorking);
    EXPECT_TRUE(std::filesystem::is_directory(Site.Folder() + "mine"));
    EXPECT_FALSE(std::filesystem::exists(Site.Folder() + "mine/deep"));
    EXPECT_FALSE(std::filesystem::exists(Site.Folder() + "new"));
    EXPECT_TRUE(std::filesystem::exists(Site.Folder() + "kept/here.png"));
    EXPECT_FALSE(std::filesystem::exists(Site.Folder() + "kept/gone"));
}

} // namespace
