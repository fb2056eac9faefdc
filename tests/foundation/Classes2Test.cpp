/*
 * Checks a list that owns its items through unique pointers and a list of 32-bit integers that can
 * keep itself sorted. The owning list is filled with objects whose destructor writes their name to
 * a journal, so a test reads from the journal what was freed and in which order. Handing an item
 * back has to leave the journal unchanged until the returned pointer goes. The integer tests cover
 * the list in insertion order first, then sorted with duplicates refused and allowed.
 */
#include "foundation/Classes2.h"

#include <climits>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records its name in a shared journal when it is destroyed.
struct Tracked {
    Tracked(std::vector<std::string>& Journal, std::string Name)
        : FJournal(Journal), FName(std::move(Name)) {}
    ~Tracked() { FJournal.push_back(FName); }
    // A reference, so the journal must outlive each tracked object; the tests declare it before
    // the list for that reason.
    std::vector<std::string>& FJournal;
    std::string FName;
};

TEST(ObjectList, ClearFreesNonNullItemsFromTheLastDown) {
    std::vector<std::string> Freed;
    TObjectList<Tracked> List;
    List.Add(std::make_unique<Tracked>(Freed, "a"));
    List.Add(nullptr);
    List.Add(std::make_unique<Tracked>(Freed, "c"));
    List.Clear();
    // The null item counts as an entry but frees nothing, so a, null, c leaves just c and a in the
    // journal.
    EXPECT_EQ(Freed, (std::vector<std::string>{"c", "a"}));
    EXPECT_EQ(List.Count(), 0);
}

TEST(ObjectList, DeleteFreesWhileExtractAndRemoveHandTheItemBack) {
    std::vector<std::string> Freed;
    {
        TObjectList<Tracked> List;
        List.Add(std::make_unique<Tracked>(Freed, "a"));
        List.Add(std::make_unique<Tracked>(Freed, "b"));
        List.Add(std::make_unique<Tracked>(Freed, "c"));
        List.Insert(0, std::make_unique<Tracked>(Freed, "d"));

        // Inserting d at 0 made the order d, a, b, c, so index 1 is a.
        List.Delete(1);
        EXPECT_EQ(Freed, (std::vector<std::string>{"a"}));

        std::unique_ptr<Tracked> Extracted = List.Extract(0);
        EXPECT_EQ(Extracted->FName, "d");
        Tracked* C = List.Items(1);
        std::unique_ptr<Tracked> Removed = List.Remove(C);
        EXPECT_EQ(Removed.get(), C);
        // Removed still owns the object, so C is a valid pointer here although the list no longer
        // holds it.
        EXPECT_EQ(List.Remove(C), nullptr);
        EXPECT_EQ(List.Count(), 1);
        EXPECT_EQ(List.IndexOf(C), -1);
        EXPECT_EQ(List[0]->FName, "b");
        EXPECT_EQ(Freed.size(), 1u);
    }
    // Leaving the scope frees the list's last item and the two handed back.
    EXPECT_EQ(Freed.size(), 4u);
}

TEST(ObjectList, BadIndexRaisesListError) {
    TObjectList<int> List;
    List.Add(std::make_unique<int>(1));
    EXPECT_THROW(List.Items(1), EListError);
    EXPECT_THROW(List.Delete(-1), EListError);
    EXPECT_THROW(List.Extract(1), EListError);
    EXPECT_THROW(List.Insert(2, nullptr), EListError);
    List.Insert(1, std::make_unique<int>(2)); // inserting at Count appends
    EXPECT_EQ(*List.Items(1), 2);
    EXPECT_THAT([&] { List.Items(5); },
                testing::ThrowsMessage<EListError>(testing::StrEq("List index out of bounds (5)")));
}

TEST(ObjectList, SortKeepsEqualItemsInOrder) {
    TObjectList<std::pair<int, char>> List;
    for (auto Item : {std::pair{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}}) {
        List.Add(std::make_unique<std::pair<int, char>>(Item));
    }
    List.Sort([](const auto& A, const auto& B) { return A.first < B.first; });
    std::string Order;
    for (const auto& Item : List.List()) {
        Order += Item->second;
    }
    // Only the number is compared: b and d share 1, a and c share 2, and each pair keeps its order
    // of adding.
    EXPECT_EQ(Order, "bdac");
}

TEST(IntegerList, KeepsInsertionOrderAndRemovesTheFirstOccurrence) {
    TIntegerList List;
    for (int V : {4, 7, 4, -2}) {
        List.Add(V);
    }
    EXPECT_EQ(List.IndexOf(4), 0);
    EXPECT_EQ(List.IndexOf(9), -1);
    EXPECT_EQ(List.Remove(4), 0);
    EXPECT_EQ(List.List(), (std::vector<int32_t>{7, 4, -2}));
    EXPECT_EQ(List.Remove(9), -1);
    List.SetItems(2, 5);
    EXPECT_EQ(List.Items(2), 5);
    EXPECT_THROW(List.Items(3), EListError);
}

// Extreme values would be misordered by a comparison that subtracts.
TEST(IntegerList, SortedAddOrdersExtremesAndRefusesDuplicates) {
    TIntegerList List;
    List.SetSorted(true);
    for (int32_t V : {0, INT32_MAX, INT32_MIN, -1, 1}) {
        List.Add(V);
    }
    EXPECT_EQ(List.List(), (std::vector<int32_t>{INT32_MIN, -1, 0, 1, INT32_MAX}));
    EXPECT_EQ(List.Add(1), -1);
    EXPECT_EQ(List.Count(), 5);

    List.Search().SetAllowDuplicates(true);
    // The equal 1 sits at index 3 and the new one goes after it, hence 4.
    EXPECT_EQ(List.Add(1), 4);
    EXPECT_EQ(List.List(), (std::vector<int32_t>{INT32_MIN, -1, 0, 1, 1, INT32_MAX}));
}

} // namespace
