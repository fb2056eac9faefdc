/*
 * Checks how dot segments in paths are resolved and when a path counts as lying inside a folder.
 * Tables and single calls feed literal paths to the functions and compare each result with a fixed
 * value, so nothing on disk is needed. The tests share no state and can run in any order.
 */
#include "foundation/PathContainment.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(PathContainment, RemoveDotSegmentsFollowsRfc3986) {
    // Each pair is input and expected output. A ".." that would climb above the start is dropped,
    // so "/../x" gives "/x", and percent-encoded dots count as dots in either letter case.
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
    // Even without its trailing slash the folder has to end at a segment border; a plain prefix
    // match would accept "/s/sitex/a".
    EXPECT_FALSE(IsPathInsideFolder("/s/sitex/a", "/s/site"));
    EXPECT_FALSE(IsPathInsideFolder("/s/site/../x", "/s/site/"));
    EXPECT_FALSE(IsPathInsideFolder("/s/site/a/../../x", "/s/site/"));
    // Backslashes separate segments here too: "a" is entered, then two ".." lead out to "/s/x".
    EXPECT_FALSE(IsPathInsideFolder("/s/site/a\\..\\..\\x", "/s/site/"));
    EXPECT_FALSE(IsPathInsideFolder("/s/site/%2e%2e/x", "/s/site/"));
    EXPECT_FALSE(IsPathInsideFolder("/s/Site/a", "/s/site/"));
    EXPECT_FALSE(IsPathInsideFolder("/x", ""));
    // The NUL is appended to a std::string because a plain literal passed as a C string would end
    // there.
    EXPECT_FALSE(IsPathInsideFolder(std::string("/s/site/a") + '\0' + "b", "/s/site/"));
    EXPECT_EQ(ContainedLocalPath("/s/site/", "/a"), "/s/site/a");
    EXPECT_EQ(ContainedLocalPath("/s/site", "a"), "/s/site/a");
    EXPECT_EQ(ContainedLocalPath("/s/site", "/a"), "/s/site/a");
    EXPECT_EQ(ContainedLocalPath("/s/site/", "../a"), "");
    EXPECT_EQ(ContainedLocalPath("", "a"), "");
}

} // namespace

namespace {

struct TDotCase {
    std::string Path;
    bool Slashes;     // split at "/" only
    bool Backslashes; // split at "/" and backslashes
};

// True is a "maybe": "/a/.x" yields true although ".x" is an ordinary name.
TEST(PathContainment, MayHaveDotSegmentLooksAtSegmentStartsOnly) {
    const std::vector<TDotCase> Cases = {
        {"", false, false},       {"/a/b.html", false, false}, {"a.b/c.d", false, false},
        {".", true, true},        {"/a/.x", true, true},       {"/a/..", true, true},
        {"/%2e", true, true},     {"/%2E%2e/x", true, true},   {"%2e", true, true},
        {"/%2f/x", false, false}, {"/%2", false, false},       {"/a%2e/x", false, false},
        {"/a\\.x", false, true},  {"\\%2ex", false, true},
    };
    for (const TDotCase& Case : Cases) {
        EXPECT_EQ(MayHaveDotSegment(Case.Path, false), Case.Slashes) << Case.Path;
        EXPECT_EQ(MayHaveDotSegment(Case.Path, true), Case.Backslashes) << Case.Path;
    }
}

TEST(PathContainment, ContainedLocalPathIntoABuffer) {
    std::string Buffer = "left over from an earlier name";
    ContainedLocalPath("/s/site/", "/a/b", Buffer);
    EXPECT_EQ(Buffer, "/s/site/a/b");
    // The second ".." leaves the folder, so the buffer is emptied and does not keep the previous
    // result.
    ContainedLocalPath("/s/site", "a/../../b", Buffer);
    EXPECT_EQ(Buffer, "");
}

} // namespace
