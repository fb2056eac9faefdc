#include "sites/LinkList.h"
#include "sites/FileListHash.h"

#include "foundation/HashLinP.h"
#include "platform/ByteText.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

TEST(FileListHash, IsTheElfHashOfTheBytesWithoutCaseFolding) {
    EXPECT_EQ(FileListHash(""), 0);
    EXPECT_EQ(FileListHash("a"), 97);
    EXPECT_EQ(FileListHash("ab"), 97 * 16 + 98);
    // Long enough for the top nibble to be folded back in.
    EXPECT_EQ(FileListHash("http://example.com/a.html"), 221587244);
    EXPECT_NE(FileListHash("a"), ELFHash("a"));
}

// A request key is hashed from its parts as its joined, lower-cased form is
// hashed whole, at every length round the eight bytes taken at once, and
// with bytes that are not ASCII letters next to the letters folded.
TEST(FileListHash, RequestKeysHashAsTheirJoinedLowerCasedForm) {
    const std::string Letters = "HtTp://ExAmPlE.cOm/Z@[`{\xC3\x84\x80\xFF"
                                "a\x01/Page.HTML?Q=1";
    for (std::size_t UrlLength = 0; UrlLength <= Letters.size(); ++UrlLength)
        for (const std::string_view Post : {"", "A", "Name=Value&X=YYYYYYYYYZ"}) {
            const std::string_view Url = std::string_view(Letters).substr(0, UrlLength);
            const std::string Key = platform::AsciiLowerCase(std::string(Url)) + ":" +
                                    platform::AsciiLowerCase(std::string(Post));
            EXPECT_EQ(RequestIndexHash(Url, Post), FileIndexHash(Key)) << Key;
        }
    EXPECT_NE(FileIndexHash("a"), FileIndexHash("A"));
    EXPECT_NE(FileIndexHash(std::string_view("a\0", 2)), FileIndexHash("a"));
}

// The addresses of a large site differ in a few bytes: they still spread
// over the slots of a table.
TEST(FileListHash, AddressesOfALargeSiteSpread) {
    constexpr int Count = 20000;
    constexpr unsigned Slots = 30011;
    std::vector<int> Used(Slots);
    for (int N = 0; N < Count; ++N)
        ++Used[static_cast<std::uint32_t>(
                   FileIndexHash("http://example.com/docs/page" + std::to_string(N) + ".html:")) %
               Slots];
    int Longest = 0;
    for (int Run = 0; const int U : Used) {
        Run = U > 0 ? Run + U : 0;
        Longest = std::max(Longest, Run);
    }
    EXPECT_LT(Longest, 40);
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

// The address of a written line as a reader takes it back.
std::string ReadBackAddress(std::string_view Line) {
    std::string Address;
    for (std::size_t I = Line.find(';') + 1; I < Line.size(); ++I) {
        const std::string_view Rest = Line.substr(I);
        if (Rest.starts_with("%0D") || Rest.starts_with("%0A")) {
            Address += Rest[2] == 'D' ? '\r' : '\n';
            I += 2;
        } else {
            Address += Line[I];
        }
    }
    return Address;
}

TEST(LinkList, LineBreaksInAnAddressAreEscapedAndReadBackIdentical) {
    const std::string File = testsupport::MakeTempFolder() + "LinkList.dat";
    struct Case {
        std::string Address, Written;
    };
    const Case Cases[] = {
        {"http://a/x%0d%0a%41?q=1;2", "http://a/x%0d%0a%41?q=1;2"},
        {"http://a/\r\nset-cookie:%0D", "http://a/%0D%0Aset-cookie:%0d"},
        {"http://a/\n\n", "http://a/%0A%0A"},
    };
    for (const Case& C : Cases) {
        TLinkList List;
        List.Add(C.Address, 1);
        List.SaveToFile(File);
        const std::string Text = testsupport::ReadFileText(File);
        EXPECT_EQ(Text, "Aa;" + C.Written + "\r\n");
        EXPECT_EQ(ReadBackAddress(Text.substr(0, Text.size() - 2)),
                  platform::AsciiLowerCase(C.Address));
    }
}

TEST(LinkList, AFileThatCannotBeWrittenRaises) {
    TLinkList List;
    List.Add("http://example.com/", 1);
    const std::string File = testsupport::MakeTempFolder() + "missing/LinkList.dat";
    EXPECT_THROW(List.SaveToFile(File), ELinkListError);
}

} // namespace
