#include "foundation/HashLinP.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testing::StrEq;
using testing::ThrowsMessage;

// A hash that is the key's decimal value, so tests can place keys in slots.
int32_t NumberHash(std::string_view Key) {
    return Key.empty() ? 0 : std::stoi(std::string(Key));
}

int32_t SameSlotHash(std::string_view) {
    return 7;
}

int32_t NegativeHash(std::string_view Key) {
    return -1 - static_cast<int32_t>(Key.size());
}

std::vector<std::string> Walk(const ThtHashTableLinear<int>& Table) {
    std::vector<std::string> Keys;
    Table.WalkTable([&](const std::string& Key, int) { Keys.push_back(Key); });
    return Keys;
}

TEST(HashLinP, ElfHashIgnoresAsciiCaseAndAgreesWithTheBufferForm) {
    EXPECT_EQ(ELFHash(""), 0);
    EXPECT_EQ(ELFHashPC("", 0), 0);
    // The System V ELF hash of "ABC": ((0x41 << 4) + 0x42) << 4) + 0x43.
    EXPECT_EQ(ELFHash("abc"), 0x4563);
    EXPECT_EQ(ELFHash("ONE"), ELFHash("one"));
    EXPECT_EQ(ELFHashPC("ONE", 3), ELFHash("ONE"));
    EXPECT_EQ(ELFHashPC("one", 3), ELFHash("one"));
    EXPECT_EQ(ELFHashPC("onerous", 3), ELFHash("one"));
    // Long keys and high bytes exercise the fold of the top nibble.
    std::string Key;
    for (int I = 0; I < 300; ++I) {
        Key += static_cast<char>(0x80 + I % 128);
        const int32_t H = ELFHash(Key);
        ASSERT_GE(H, 0);
        ASSERT_LE(H, (1 << 28) - 1);
        ASSERT_EQ(H, ELFHashPC(Key.data(), static_cast<int>(Key.size())));
    }
}

TEST(HashLinP, ClosestPrime) {
    const std::vector<std::pair<int, int>> Cases = {
        {-7, 2},
        {0, 2},
        {1, 2},
        {2, 2},
        {3, 3},
        {4, 5},
        {200, 211},
        {1000, 1009},
        {4099, 4099},
        {4100, 4111},
        {4489, 4493},
        // Beyond 4099 squared the value comes back unchanged, made odd.
        {16801802, 16801803},
        {2147483647, 2147483647},
    };
    for (const auto& [N, Expected] : Cases) {
        EXPECT_EQ(GetClosestPrime(N), Expected) << N;
    }
    // Below the limit the answer is the smallest prime not below N.
    const auto IsPrime = [](int V) {
        if (V < 2) {
            return false;
        }
        for (int D = 2; D * D <= V; ++D) {
            if (V % D == 0) {
                return false;
            }
        }
        return true;
    };
    for (int N : {2, 3, 17, 4095, 4097, 5000, 99991, 1000000, 16801800}) {
        int Expected = std::max(N, 2);
        while (!IsPrime(Expected)) {
            ++Expected;
        }
        EXPECT_EQ(GetClosestPrime(N), Expected) << N;
    }
}

TEST(HashLinP, BufferKeysGrowTheTableAndAreFoundEitherWay) {
    TPCHashTableLinear<int> Table(1, ELFHash, ELFHashPC);
    EXPECT_EQ(Table.Capacity(), 2);
    const std::vector<std::string> Keys = {"one", "two", "three", "four", "five"};
    const std::vector<int> Capacities = {2, 5, 5, 11, 11};
    for (std::size_t I = 0; I < Keys.size(); ++I) {
        Table.InsertPC(Keys[I].data(), static_cast<int>(Keys[I].size()), static_cast<int>(I) + 1);
        EXPECT_EQ(Table.Capacity(), Capacities[I]) << Keys[I];
    }
    EXPECT_EQ(Table.Count(), 5);
    EXPECT_EQ(Table.Find("three"), 3);
    EXPECT_EQ(Table.FindPC("five", 4), 5);
    EXPECT_EQ(Table.FindPC("FIVE", 4), 5);
    EXPECT_EQ(Table.Find("FIVE"), 5);
    EXPECT_EQ(Table.FindPC("fiver", 4), 5);
    EXPECT_EQ(Table.Find("six"), std::nullopt);
    EXPECT_EQ(Table.FindPC("fiv", 3), std::nullopt);
}

TEST(HashLinP, DuplicateInAnotherCaseRaisesAndLeavesTheTableUnchanged) {
    ThtHashTableLinear<int> Table(10, ELFHash);
    Table.Insert("Key", 1);
    EXPECT_THAT([&] { Table.Insert("KEY", 2); },
                ThrowsMessage<EHashTableError>(StrEq("ThtHashTableLinear.Insert: duplicate key")));
    EXPECT_EQ(Table.Count(), 1);
    EXPECT_EQ(Table.Find("key"), 1);
    EXPECT_THAT([&] { Table.Delete("other"); },
                ThrowsMessage<EHashTableError>(StrEq("ThtHashTableLinear.Delete: key not found")));
    EXPECT_EQ(Table.Count(), 1);

    ThtHashTableLinear<int> Exact(10, ELFHash);
    Exact.SetCaseSensitive(true);
    Exact.Insert("Key", 1);
    Exact.Insert("KEY", 2);
    EXPECT_EQ(Exact.Find("KEY"), 2);
    EXPECT_EQ(Exact.Find("key"), std::nullopt);
}

TEST(HashLinP, DeletedKeyInAChainLeavesLaterKeysReachableAndItsSlotReusable) {
    ThtHashTableLinear<int> Table(11, SameSlotHash);
    for (const char* Key : {"a", "b", "c"}) {
        Table.Insert(Key, Key[0]);
    }
    EXPECT_EQ(Walk(Table), (std::vector<std::string>{"a", "b", "c"}));
    Table.Delete("b");
    EXPECT_EQ(Table.Find("c"), 'c');
    EXPECT_EQ(Table.ProbeCount(), 3); // a, the tombstone, then c
    Table.Insert("d", 'd');
    EXPECT_EQ(Walk(Table), (std::vector<std::string>{"a", "d", "c"}));
    EXPECT_EQ(Table.htlFindPrim("c").Index, 9);
}

TEST(HashLinP, NegativeHashesStayInsideTheTable) {
    ThtHashTableLinear<int> Table(5, NegativeHash);
    for (const char* Key : {"x", "yy", "zzz"}) {
        Table.Insert(Key, 1);
    }
    EXPECT_EQ(Table.Find("yy"), 1);
    Table.Delete("x");
    EXPECT_EQ(Table.Find("zzz"), 1);
}

TEST(HashLinP, WalkFollowsSlotOrderWhichGrowthRearranges) {
    ThtHashTableLinear<int> Table(11, NumberHash);
    for (const char* Key : {"30", "1", "12"}) {
        Table.Insert(Key, 0);
    }
    // 30 -> slot 8, 1 -> slot 1, 12 -> slot 1 taken, so slot 2.
    EXPECT_EQ(Walk(Table), (std::vector<std::string>{"1", "12", "30"}));
    for (const char* Key : {"40", "50", "60", "70"}) {
        Table.Insert(Key, 0);
    }
    EXPECT_EQ(Table.Capacity(), 11);
    Table.Insert("80", 0); // 8 of 11 is above two thirds
    EXPECT_EQ(Table.Capacity(), 23);
    EXPECT_EQ(Walk(Table),
              (std::vector<std::string>{"1", "70", "50", "30", "80", "12", "60", "40"}));
}

TEST(HashLinP, ShrinksBelowOneSixthAndDisposesOnlyElementsThatLeave) {
    std::vector<std::string> Disposed;
    {
        ThtHashTableLinear<int> Table(2, ELFHash);
        Table.OnDispose = [&](const std::string& Key, int) { Disposed.push_back(Key); };
        for (int I = 0; I < 40; ++I) {
            Table.Insert("k" + std::to_string(I), I);
        }
        const int Grown = Table.Capacity();
        EXPECT_GE(Grown * 2, 40 * 3);
        EXPECT_TRUE(Disposed.empty()); // resizing disposes nothing
        for (int I = 0; I < 36; ++I) {
            Table.Delete("k" + std::to_string(I));
        }
        EXPECT_LT(Table.Capacity(), Grown);
        EXPECT_EQ(Disposed.size(), 36u);
        for (int I = 36; I < 40; ++I) {
            EXPECT_EQ(Table.Find("K" + std::to_string(I)), I);
        }
        Table.Clear();
        EXPECT_EQ(Disposed.size(), 40u);
        EXPECT_EQ(Table.Count(), 0);
        Table.Insert("last", 1);
    }
    EXPECT_EQ(Disposed.back(), "last"); // destruction clears
}

TEST(HashLinP, WalkWithoutCallbackRaisesEvenWhenEmpty) {
    ThtHashTableLinear<int> Table(5, ELFHash);
    EXPECT_TRUE(Walk(Table).empty());
    EXPECT_THAT([&] { Table.WalkTable(nullptr); },
                ThrowsMessage<EHashTableError>(StrEq("WalkTable - OnWalk must be assigned")));
}

TEST(HashLinP, WithoutHashFunctionEveryKeyStartsAtSlotZero) {
    ThtHashTableLinear<> Table(7, nullptr);
    int A = 1;
    int B = 2;
    Table.Insert("a", &A);
    Table.Insert("b", &B);
    EXPECT_EQ(Table.htlFindPrim("b").Index, 1);
    EXPECT_EQ(Table.Find("a"), &A);
}

} // namespace
