/*
 * Tests a quicksort that never sees the data: it works on positions and reaches the list only
 * through a compare and a swap callback. A small fixture joins those callbacks to a vector, counts
 * comparisons and notes positions outside the list, so that result, cost and bounds can be checked
 * together. The last test uses callbacks with no list behind them, to show that even contradictory
 * answers neither lead out of range nor keep the sort running.
 */
#include "ui/controls/QuickSort.h"

#include "tests/support/ErrorMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using testsupport::ErrorMessage;

// Sorts Items through the two events only, counting the calls.
struct EventSort {
    // Both callbacks capture this, so the object must stay where it was built; a copy's callbacks
    // would still work on the original's Items.
    explicit EventSort(std::vector<int> Values) : Items(std::move(Values)) {
        Sorter.OnCompare = [this](int I, int J) {
            Check(I);
            Check(J);
            ++Compares;
            return Items[static_cast<std::size_t>(I)] < Items[static_cast<std::size_t>(J)]
                       ? -1
                       : (Items[static_cast<std::size_t>(I)] > Items[static_cast<std::size_t>(J)]
                              ? 1
                              : 0);
        };
        Sorter.OnSwap = [this](int I, int J) {
            Check(I);
            Check(J);
            std::swap(Items[static_cast<std::size_t>(I)], Items[static_cast<std::size_t>(J)]);
        };
    }
    // Counts a bad position instead of failing at once, so a case reports one total under its
    // name.
    void Check(int Position) {
        if (Position < 0 || Position >= static_cast<int>(Items.size())) {
            ++OutOfRange;
        }
    }
    // Both bounds are inclusive: a single item gives Sort(0, 0).
    void Sort() { Sorter.Sort(0, static_cast<int>(Items.size()) - 1); }

    std::vector<int> Items;
    TQuickSort Sorter;
    long long Compares = 0;
    int OutOfRange = 0;
};

TEST(QuickSort, NeedsBothEvents) {
    TQuickSort Sorter;
    EXPECT_EQ(ErrorMessage([&] { Sorter.Sort(0, 3); }), "Quicksort: Event(s) not assigned");
    Sorter.OnCompare = [](int, int) { return 0; };
    EXPECT_EQ(ErrorMessage([&] { Sorter.Sort(0, 3); }), "Quicksort: Event(s) not assigned");
    Sorter.OnSwap = [](int, int) {};
    // With both set, the sort runs over four positions without any list, as every pair compares
    // equal.
    EXPECT_EQ(ErrorMessage([&] { Sorter.Sort(0, 3); }), "(no error)");
}

// The limit of 100 comparisons per item comes to 10,000,000 here, about six times Count *
// log2(Count), which is near 1,700,000.
TEST(QuickSort, SortsLargeListsOfEveryShapeThroughTheEvents) {
    constexpr int Count = 100000;
    std::mt19937 Random(7);
    std::vector<int> Ascending(Count);
    std::iota(Ascending.begin(), Ascending.end(), 0);
    std::vector<int> Descending(Ascending.rbegin(), Ascending.rend());
    std::vector<int> Shuffled = Ascending;
    std::shuffle(Shuffled.begin(), Shuffled.end(), Random);
    std::vector<int> FewValues(Count);
    for (int& Value : FewValues) {
        Value = static_cast<int>(Random() % 3);
    }
    std::vector<int> OrganPipe(Count);
    for (int I = 0; I < Count; ++I) {
        // Rises from 0 to 50000 at the middle, then falls to 1 at the last position.
        OrganPipe[static_cast<std::size_t>(I)] = std::min(I, Count - I);
    }
    const struct {
        const char* Name;
        std::vector<int> Values;
    } Cases[] = {{"ascending", Ascending},
                 {"descending", Descending},
                 {"shuffled", Shuffled},
                 {"few values", FewValues},
                 {"organ pipe", OrganPipe},
                 {"all equal", std::vector<int>(Count, 5)},
                 {"one", {1}},
                 {"two", {2, 1}}};
    for (const auto& Case : Cases) {
        EventSort Sort(Case.Values);
        Sort.Sort();
        std::vector<int> Expected = Case.Values;
        std::sort(Expected.begin(), Expected.end());
        EXPECT_EQ(Sort.Items, Expected) << Case.Name;
        EXPECT_EQ(Sort.OutOfRange, 0) << Case.Name;
        // Far from a quadratic run (5E9 comparisons) on every shape.
        EXPECT_LT(Sort.Compares, 100LL * Count) << Case.Name;
    }
}

TEST(QuickSort, SortsAPartOfTheList) {
    EventSort Sort({9, 5, 4, 3, 2, 1, 0});
    // Positions 2 to 5 hold 4, 3, 2, 1 and come out reversed; the 0 at position 6 stays last
    // although it is the smallest.
    Sort.Sorter.Sort(2, 5);
    EXPECT_EQ(Sort.Items, (std::vector<int>{9, 5, 1, 2, 3, 4, 0}));
}

TEST(QuickSort, StaysInRangeAndEndsWhateverTheComparisonAnswers) {
    const struct {
        const char* Name;
        std::function<int(std::mt19937&, int, int)> Answer;
    } Cases[] = {
        {"random",
         [](std::mt19937& Random, int, int) { return static_cast<int>(Random() % 3) - 1; }},
        {"always less", [](std::mt19937&, int, int) { return -1; }},
        {"always greater", [](std::mt19937&, int, int) { return 1; }},
        {"never equal", [](std::mt19937&, int I, int J) { return I <= J ? -1 : 1; }},
    };
    for (const auto& Case : Cases) {
        std::mt19937 Random(11);
        constexpr int Count = 5000;
        int OutOfRange = 0;
        long long Calls = 0;
        TQuickSort Sorter;
        Sorter.OnCompare = [&](int I, int J) {
            OutOfRange += (I < 0 || I >= Count || J < 0 || J >= Count) ? 1 : 0;
            ++Calls;
            return Case.Answer(Random, I, J);
        };
        // Nothing is moved, so outside the random case an answer depends at most on the two
        // positions given.
        Sorter.OnSwap = [&](int I, int J) {
            OutOfRange += (I < 0 || I >= Count || J < 0 || J >= Count) ? 1 : 0;
        };
        Sorter.Sort(0, Count - 1);
        EXPECT_EQ(OutOfRange, 0) << Case.Name;
        // The limit is 25,000,000 comparisons; an endless run would not get this far.
        EXPECT_LT(Calls, 1LL * Count * Count) << Case.Name;
    }
}

} // namespace
