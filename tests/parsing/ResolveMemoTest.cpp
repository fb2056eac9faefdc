#include "parsing/ResolveMemo.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Every address kept is found with what it resolved to, through the growth
// of the table and beside addresses that differ in one character; after a
// clear none is.
TEST(ResolveMemo, FindsWhatWasKeptUntilCleared) {
    TResolveMemo Memo;
    TResolveMemo::TFound Found;
    EXPECT_FALSE(Memo.Find("a.html", Found));
    constexpr int Count = 5000;
    const auto Address = [](int I) { return "p" + std::to_string(I) + ".html"; };
    for (int Round = 0; Round < 2; ++Round) {
        for (int I = 0; I < Count; ++I)
            Memo.Add(Address(I), I % 3 != 0, "http://h/" + Address(I),
                     I % 3 == 1 ? "/s/" + Address(I) : "");
        Memo.Add("", false, "", "");
        for (int I = 0; I < Count; ++I) {
            ASSERT_TRUE(Memo.Find(Address(I), Found)) << I;
            EXPECT_EQ(Found.IsWeb, I % 3 != 0);
            EXPECT_EQ(Found.Absolute, "http://h/" + Address(I));
            EXPECT_EQ(Found.LocalName, I % 3 == 1 ? "/s/" + Address(I) : "");
        }
        ASSERT_TRUE(Memo.Find("", Found));
        EXPECT_FALSE(Found.IsWeb);
        EXPECT_FALSE(Memo.Find("p1.htm", Found));
        EXPECT_FALSE(Memo.Find("p1.htmlx", Found));
        EXPECT_TRUE(Memo.Large());
        Memo.Clear();
        for (int I = 0; I < Count; ++I)
            ASSERT_FALSE(Memo.Find(Address(I), Found)) << I;
    }
    Memo.Release();
    EXPECT_FALSE(Memo.Large());
    EXPECT_FALSE(Memo.Find("p1.html", Found));
}

// A memo never holds more than its bounds: a page of ever new long addresses
// is resolved address by address past them.
TEST(ResolveMemo, StopsKeepingAtItsBounds) {
    TResolveMemo Memo;
    const std::string Long(100000, 'x');
    int Kept = 0;
    TResolveMemo::TFound Found;
    for (int I = 0; I < 100; ++I) {
        const std::string Address = std::to_string(I) + Long;
        Memo.Add(Address, true, Address, Address);
        Kept += Memo.Find(Address, Found) ? 1 : 0;
    }
    EXPECT_GT(Kept, 0);
    EXPECT_LT(Kept, 100);
    EXPECT_TRUE(Memo.Find("0" + Long, Found));
    EXPECT_FALSE(Memo.Find("99" + Long, Found));
}

} // namespace
