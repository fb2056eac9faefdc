#include "foundation/BinarySearch.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A search over a plain vector that records the indexes it probes.
struct Searcher {
    std::vector<int> Items;
    std::vector<int> Probes;
    TBinarySearch<int> Search;

    explicit Searcher(std::vector<int> Values, bool AllowDuplicates = false)
        : Items(std::move(Values)) {
        Search.SetCount(static_cast<int>(Items.size()));
        Search.SetAllowDuplicates(AllowDuplicates);
        Search.OnCompare = [this](TBinarySearch<int>&, int Index, const int& Key) {
            Probes.push_back(Index);
            const int Item = Items[static_cast<std::size_t>(Index)];
            return Item < Key ? -1 : (Item > Key ? 1 : 0);
        };
    }
};

TEST(BinarySearch, ExactAndInsertPositions) {
    struct Case {
        std::vector<int> Items;
        int Key;
        bool InsertMode;
        bool AllowDuplicates;
        int Expected;
    };
    const std::vector<Case> Cases = {
        {{}, 5, false, false, -1},
        {{}, 5, true, false, 0},
        {{1, 3, 5, 7}, 5, false, false, 2},
        {{1, 3, 5, 7}, 4, false, false, -1},
        {{1, 3, 5, 7}, 4, true, false, 2},
        {{1, 3, 5, 7}, 8, true, false, 4},
        {{1, 3, 5, 7}, 0, true, false, 0},
        {{1, 3, 5, 7}, 3, true, false, -1},
        {{1, 3, 5, 7}, 3, true, true, 2},
        // The first equal item the probe meets wins: the largest power of two first.
        {{5, 5, 5, 5}, 5, false, false, 3},
        {{5, 5, 5}, 5, false, false, 1},
        {{5, 5, 5, 5}, 5, true, true, 4},
        {{1, 5, 5, 9}, 5, true, true, 3},
    };
    for (const Case& C : Cases) {
        Searcher S(C.Items, C.AllowDuplicates);
        EXPECT_EQ(S.Search.Search(C.Key, C.InsertMode), C.Expected)
            << "key " << C.Key << " insert " << C.InsertMode << " among " << C.Items.size();
    }
}

TEST(BinarySearch, ProbesStartAtTheLargestPowerOfTwo) {
    Searcher Three({10, 20, 30});
    Three.Search.Search(25, false);
    ASSERT_FALSE(Three.Probes.empty());
    EXPECT_EQ(Three.Probes.front(), 1);

    Searcher Five({1, 3, 5, 7, 9});
    Five.Search.FindInsertPos(10);
    // Positions past the end count as larger without being compared.
    EXPECT_EQ(Five.Probes, (std::vector<int>{3, 4}));
}

// With duplicates allowed, every insert position lands after the equal items,
// for every count, which is what an ordered insert of equal values relies on.
TEST(BinarySearch, InsertGoesAfterEqualItemsForEveryCount) {
    for (int Count = 0; Count <= 40; ++Count) {
        std::vector<int> Items;
        for (int I = 0; I < Count; ++I) {
            Items.push_back(I / 3 * 2); // runs of three equal values, gaps between
        }
        for (int Key = -1; Key <= Count; ++Key) {
            Searcher S(Items, true);
            const auto Expected = std::upper_bound(Items.begin(), Items.end(), Key) - Items.begin();
            EXPECT_EQ(S.Search.FindInsertPos(Key), Expected) << Count << "/" << Key;
            Searcher Exact(Items);
            const int Found = Exact.Search.Search(Key, false);
            if (std::binary_search(Items.begin(), Items.end(), Key)) {
                ASSERT_GE(Found, 0);
                EXPECT_EQ(Items[static_cast<std::size_t>(Found)], Key);
            } else {
                EXPECT_EQ(Found, -1);
            }
        }
    }
}

TEST(BinarySearch, WithoutComparisonRaises) {
    TBinarySearch<int> Search;
    EXPECT_THAT([&] { Search.Search(1, false); },
                testing::ThrowsMessage<EBinSearchError>(testing::StrEq("OnCompare not assigned")));
}

} // namespace
