#include "foundation/PathContainment.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(PathContainment, RemoveDotSegmentsFollowsRfc3986) {
    const std::vector<std::pair<std::string, std::string>> Cases = {
        {"/a/b/c/./../../g", "/a/g"},
        {"mid/content=5/../6", "mid/6"},
        {"/../x", "/x"},
        {"../x", "x"},
        {"./x", "x"},
        {"/a/..", "/"},
        {"/a/.", "/a/"},
        {"/a/b/%2E%2e", "/a/"},
        {"/a/...", "/a/..."},
        {"/a//../b", "/a/b"},
        {"", ""},
        {".", ""},
        {"..", ""},
    };
    for (const auto& [In, Out] : Cases)
        EXPECT_EQ(RemoveDotSegments(In), Out) << In;
}

TEST(PathContainment, IsPathInsideFolder) {
    EXPECT_TRUE(IsPathInsideFolder("/s/site/a/b.html", "/s/site/"));
    EXPECT_TRUE(IsPathInsideFolder("/s/site/a/b.html", "/s/site"));
    EXPECT_TRUE(IsPathInsideFolder("/s/site/", "/s/site/"));
    EXPECT_TRUE(IsPathInsideFolder("/s/site", "/s/site/"));
    EXPECT_TRUE(IsPathInsideFolder("/s/site/a/../b", "/s/site/"));
    EXPECT_TRUE(IsPathInsideFolder("/s/site/..a/b", "/s/site/"));
    EXPECT_FALSE(IsPathInsideFolder("/s/sitex/a", "/s/site/"));
    EXPECT_FALSE(IsPathInsideFolder("/s/sitex/a", "/s/site"));
    EXPECT_FALSE(IsPathInsideFolder("/s/site/../x", "/s/site/"));
    EXPECT_FALSE(IsPathInsideFolder("/s/site/a/../../x", "/s/site/"));
    EXPECT_FALSE(IsPathInsideFolder("/s/site/a\\..\\..\\x", "/s/site/"));
    EXPECT_FALSE(IsPathInsideFolder("/s/site/%2e%2e/x", "/s/site/"));
    EXPECT_FALSE(IsPathInsideFolder("/s/Site/a", "/s/site/"));
    EXPECT_FALSE(IsPathInsideFolder("/x", ""));
    EXPECT_FALSE(IsPathInsideFolder(std::string("/s/site/a") + '\0' + "b", "/s/site/"));
    EXPECT_EQ(ContainedLocalPath("/s/site/", "/a"), "/s/site/a");
    EXPECT_EQ(ContainedLocalPath("/s/site", "a"), "/s/site/a");
    EXPECT_EQ(ContainedLocalPath("/s/site", "/a"), "/s/site/a");
    EXPECT_EQ(ContainedLocalPath("/s/site/", "../a"), "");
    EXPECT_EQ(ContainedLocalPath("", "a"), "");
}

} // namespace
