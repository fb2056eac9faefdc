#include "sites/LinkList.h"
#include "sites/FileListHash.h"

#include "foundation/HashLinP.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace {

TEST(FileListHash, IsTheElfHashOfTheBytesWithoutCaseFolding) {
    EXPECT_EQ(FileListHash(""), 0);
    EXPECT_EQ(FileListHash("a"), 97);
    EXPECT_EQ(FileListHash("ab"), 97 * 16 + 98);
    // Long enough for the top nibble to be folded back in.
    EXPECT_EQ(FileListHash("http://example.com/a.html"), 221587244);
    EXPECT_NE(FileListHash("a"), ELFHash("a"));
}

TEST(LinkList, KeepsTheFirstKindsOfAnAddressWhateverItsCase) {
    TLinkList List;
    List.Add("http://Example.com/Page.html", 1u << 0);
    List.Add("HTTP://EXAMPLE.COM/page.html", 1u << 6);
    EXPECT_EQ(List.Count(), 1);
    EXPECT_EQ(List.GetKinds("http://example.com/page.html"), 1u << 0);
    EXPECT_EQ(List.GetKinds("http://example.com/other.html"), 0u);

    List.Remove("http://EXAMPLE.com/PAGE.html");
    EXPECT_EQ(List.Count(), 0);
    List.Remove("http://example.com/never-added.html");
    List.Add("http://example.com/page.html", 1u << 9);
    EXPECT_EQ(List.GetKinds("http://example.com/page.html"), 1u << 9);
}

TEST(LinkList, WritesCodesAndAddressInSlotOrder) {
    const std::string File = testsupport::MakeTempFolder() + "LinkList.dat";
    TLinkList List;
    // Added in the opposite order of their slots (754, 420 and 326 of 1009).
    List.Add("http://Example.com/a.html", (1u << 0) | (1u << 6));
    List.Add("http://example.com/b.html", 0);
    // The unnamed kinds above "Gs" have no code to write.
    List.Add("http://example.com/img/logo.png", (1u << 9) | (1u << 2) | (1u << 12));
    List.SaveToFile(File);
    EXPECT_EQ(testsupport::ReadFileText(File), "WtTl;http://example.com/img/logo.png\r\n"
                                               ";http://example.com/b.html\r\n"
                                               "AaFi;http://example.com/a.html\r\n");

    TLinkList Empty;
    Empty.SaveToFile(File);
    EXPECT_EQ(testsupport::ReadFileText(File), "");
}

TEST(LinkList, AFileThatCannotBeWrittenRaises) {
    TLinkList List;
    List.Add("http://example.com/", 1);
    const std::string File = testsupport::MakeTempFolder() + "missing/LinkList.dat";
    EXPECT_THROW(List.SaveToFile(File), ELinkListError);
}

} // namespace
