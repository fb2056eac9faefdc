/*
 * Checks the rules for valid path names, the rewriting of invalid ones, and the splitting and
 * relating of paths and URLs. Inputs and expected results are literals, and no file is opened.
 * Relative results are worked out from the folder of the second argument, which names a document
 * and not a folder.
 */
#include "foundation/PathNames.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(PathNames, IsValidPath) {
    EXPECT_TRUE(IsValidPath(""));
    EXPECT_TRUE(IsValidPath("/home/u/Sites/My site (2)/\xC3\xA9t\xC3\xA9/"));
    EXPECT_FALSE(IsValidPath("/home/u/A&B"));
    EXPECT_FALSE(IsValidPath("/home//u"));
    for (const char C : std::string("\"%*:<>?|\\\t\x01"))
        EXPECT_FALSE(IsValidPath(std::string("/a") + C)) << int(C);
}

TEST(PathNames, MakeValidFileName) {
    // Each rejected character becomes its two uppercase hex digits: "?" turns into 3F and "*" into
    // 2A.
    EXPECT_EQ(MakeValidFileName("/s/what?*.html"), "/s/what3F2A.html");
    EXPECT_EQ(MakeValidFileName("/s/a:b"), "/s/a3Ab");
    // Of two adjacent slashes one stays a separator and the other is written as 2F, since an empty
    // segment is not valid.
    EXPECT_EQ(MakeValidFileName("/s//a"), "/s2F/a");
    EXPECT_EQ(MakeValidFileName("/s/a\\b\\\\c"), "/s/a5Cb5C5Cc");
    EXPECT_EQ(MakeValidFileName("/s/50% & \"x\"|<y>\n"), "/s/5025 26 22x227C3Cy3E0A");
    EXPECT_EQ(MakeValidFileName("/s/\xC3\xA9"), "/s/\xC3\xA9");
    EXPECT_TRUE(IsValidPath(MakeValidFileName("//a\\\\//?:\x7F\x80/b/")));
}

TEST(PathNames, ExtractRelativeURL) {
    EXPECT_EQ(ExtractRelativeURL("/s/a/b.html", "/s/c/d.html"), "../a/b.html");
    EXPECT_EQ(ExtractRelativeURL("file:///s/a/b.html", "file:///s/c/d.html"), "../a/b.html");
    // A fragment within the same document needs no file name, but without a fragment the name is
    // returned, not an empty string.
    EXPECT_EQ(ExtractRelativeURL("/s/d.html#top", "/s/d.html"), "#top");
    EXPECT_EQ(ExtractRelativeURL("/s/d.html", "/s/d.html"), "d.html");
    EXPECT_EQ(ExtractRelativeURL("/s/a\\b.html", "/s/index.html"), "a/b.html");
    // With no common folder the result climbs out of "a" and "srv" before going down into "home".
    EXPECT_EQ(ExtractRelativeURL("/home/x.html", "/srv/a/b.html"), "../../home/x.html");
    EXPECT_EQ(ExtractRelativeURL("other/x.html", "/srv/a/b.html"), "other/x.html");
    // Local paths are case-sensitive: these are different folders.
    EXPECT_EQ(ExtractRelativeURL("/s/A/x.html", "/s/a/y.html"), "../A/x.html");
    EXPECT_EQ(ExtractRelativeURL("", "/s/a.html"), "/s/a.html");
    EXPECT_EQ(ExtractRelativeURL("/s/a.html", ""), "/s/a.html");
}

TEST(PathNames, ExtractRelativeFilePath) {
    // The common text "/s/a" ends inside a name, so the shared part has to be cut back to "/s/".
    EXPECT_EQ(ExtractRelativeFilePath("/s/a/x.html", "/s/ab.html"), "a/x.html");
    EXPECT_EQ(ExtractRelativeFilePath("/s/a/x.html", "/s/c/d.html"), "../a/x.html");
    // For file paths "#" is an ordinary character of the name, unlike in the URL variant above.
    EXPECT_EQ(ExtractRelativeFilePath("/s/d.html#top", "/s/d.html"), "d.html#top");
    EXPECT_EQ(ExtractRelativeFilePath("x.html", "y.html"), "x.html");
}

TEST(PathNames, URLFileNameAndPath) {
    EXPECT_EQ(ExtractURLFileName("http://H"), "");
    EXPECT_EQ(ExtractURLFileName("http://H/a.html"), "a.html");
    EXPECT_EQ(ExtractURLFileName("http://H/"), "");
    EXPECT_EQ(ExtractURLFileName("a.html"), "");
    EXPECT_EQ(ExtractURLPath("a.html"), "a.html");
    EXPECT_EQ(ExtractURLPath(""), "");
    EXPECT_EQ(ExtractURLPath("http://H/d/a.html"), "http://H/d/");
    EXPECT_EQ(IncludeTrailingSlash("/a"), "/a/");
    EXPECT_EQ(IncludeTrailingSlash("/a/"), "/a/");
}

} // namespace

namespace {

TEST(PathNames, ExtractRelativeURLIntoABuffer) {
    std::string Buffer = "left over from an earlier link";
    ExtractRelativeURL("file:///s/a/b.html#x", "file:///s/c/d.html", Buffer);
    EXPECT_EQ(Buffer, "../a/b.html#x");
    ExtractRelativeURL("file:///s\\a.html", "", Buffer);
    EXPECT_EQ(Buffer, "file:///s\\a.html");
    ExtractRelativeURL("file:///s\\a.html", "file:///s/b.html", Buffer);
    EXPECT_EQ(Buffer, "a.html");
}

} // namespace
