/*
 * Tests which items a TRSSIterator accepts and how it moves over a channel's list. Accept judges a
 * single item by the iterator's version, products, categories and read setting, while First, Last,
 * Next and Prior look for accepted items and report whether they found one. The position is a
 * plain index, with -1 for no position, so the list can change between two moves.
 */
#include "sites/RSSIterator.h"

#include "sites/RSSData.h"
#include "tests/sites/RSSSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testsupport::AddRSSItem;

// The item of the targeting examples: versions 10 up to 100, the products
// silver and gold, the category offers.
void Target(TRSSItem& Item) {
    // The lower bound belongs to the range and the upper one does not: 10 and 99 fit, 100 does
    // not.
    Item.VersionGTEQ = 10;
    Item.VersionLT = 100;
    Item.Products = {"silver", "gold"};
    Item.Category = "offers";
}

TEST(RSSIterator, AcceptanceOfATargetedItem) {
    TRSSData Data;
    TRSSItem& Item = *AddRSSItem(Data, "x");
    Target(Item);
    struct Case {
        std::string Name;
        // Setup changes the iterator after it is made; the read cases also mark the shared item,
        // which they capture by reference.
        std::function<void(TRSSIterator&)> Setup;
        bool Accepted;
    };
    const std::vector<Case> Cases = {
        {"no settings", [](TRSSIterator&) {}, true},
        {"version 100", [](TRSSIterator& I) { I.Version = 100; }, false},
        {"version 1", [](TRSSIterator& I) { I.Version = 1; }, false},
        {"version 10", [](TRSSIterator& I) { I.Version = 10; }, true},
        {"version 50", [](TRSSIterator& I) { I.Version = 50; }, true},
        {"version 99", [](TRSSIterator& I) { I.Version = 99; }, true},
        {"another product", [](TRSSIterator& I) { I.Products = {"tin"}; }, false},
        {"GOLD added",
         [](TRSSIterator& I) {
             // One common product is enough, and case is ignored.
             I.Products = {"tin", "GOLD"};
         },
         true},
        {"another category", [](TRSSIterator& I) { I.IncludeCategories = {"news"}; }, false},
        {"OFFERS added",
         [](TRSSIterator& I) {
             I.IncludeCategories = {"news", "OFFERS"};
         },
         true},
        {"offerS excluded",
         [](TRSSIterator& I) {
             I.ExcludeCategories = {"x", "offerS"};
         },
         false},
        {"read and read items left out",
         [&Item](TRSSIterator& I) {
             Item.Read = true;
             I.IncludeRead = false;
         },
         false},
        {"read and read items kept", [&Item](TRSSIterator&) { Item.Read = true; }, true},
    };
    for (const Case& C : Cases) {
        // The read mark sits on the item and would otherwise carry over from an earlier case.
        Item.Read = false;
        TRSSIterator Iterator(&Data);
        C.Setup(Iterator);
        EXPECT_EQ(Iterator.Accept(Item), C.Accepted) << C.Name;
        // With one item in the list, First must come to the same verdict as Accept.
        EXPECT_EQ(Iterator.First(), C.Accepted) << C.Name;
    }
}

TEST(RSSIterator, ItemsWithoutTargetsAreForEveryone) {
    TRSSData Data;
    TRSSItem& Item = *AddRSSItem(Data, "x");
    TRSSIterator Iterator(&Data);
    Iterator.Products = {"tin"};
    Iterator.Version = 330;
    EXPECT_TRUE(Iterator.Accept(Item));
    // An inverted range fits no version, but is shown when no version is
    // tested.
    Item.VersionGTEQ = 400;
    // No number is both at least 400 and below 300: 350 fails both bounds, 400 the upper one and
    // 299 the lower one.
    Item.VersionLT = 300;
    for (const int Version : {1, 299, 300, 350, 400, 401}) {
        Iterator.Version = Version;
        EXPECT_FALSE(Iterator.Accept(Item)) << Version;
    }
    // Version 0 switches the version test off, so the bounds no longer count.
    Iterator.Version = 0;
    EXPECT_TRUE(Iterator.Accept(Item));
}

TEST(RSSIterator, WalksTheAcceptedItemsBothWays) {
    TRSSData Data;
    // The list reads e, d, c, b, a; b and d are for another product.
    for (const std::string Title : {"a", "b", "c", "d", "e"}) {
        TRSSItem* Item = AddRSSItem(Data, Title);
        if (Title == "b" || Title == "d") {
            Item->Products = {"tin"};
        }
    }
    TRSSIterator Iterator(&Data);
    Iterator.Products = {"gold"};
    std::vector<std::string> Forward;
    // A fresh iterator stands at -1, from where Next starts at the head. It passes over d and b,
    // and after a it returns false and goes back to -1.
    for (bool Found = Iterator.Next(); Found; Found = Iterator.Next()) {
        Forward.push_back(Iterator.Current()->Title);
    }
    EXPECT_EQ(Forward, (std::vector<std::string>{"e", "c", "a"}));
    EXPECT_EQ(Iterator.Index(), -1);
    EXPECT_EQ(Iterator.Current(), nullptr);
    std::vector<std::string> Backward;
    // From -1, Prior starts at the end of the list, so the same iterator can walk back without a
    // call to Last.
    for (bool Found = Iterator.Prior(); Found; Found = Iterator.Prior()) {
        Backward.push_back(Iterator.Current()->Title);
    }
    EXPECT_EQ(Backward, (std::vector<std::string>{"a", "c", "e"}));
    EXPECT_TRUE(Iterator.Last());
    EXPECT_EQ(Iterator.Index(), 4);
    EXPECT_TRUE(Iterator.First());
    EXPECT_EQ(Iterator.Index(), 0);
    // A list that shrank under the iterator is walked back from its end.
    EXPECT_TRUE(Iterator.Last());
    // The iterator keeps index 4 while the new list has one item. Current must check the range and
    // give null, and Prior goes on from the new end, index 0.
    Data.Clear();
    AddRSSItem(Data, "only");
    EXPECT_EQ(Iterator.Current(), nullptr);
    EXPECT_TRUE(Iterator.Prior());
    EXPECT_EQ(Iterator.Current()->Title, "only");
}

TEST(RSSIterator, AnEmptyChannelFindsNothingAndDoesNotMove) {
    TRSSData Data;
    TRSSIterator Iterator(&Data);
    // A failed search leaves the index at -1, whichever direction was tried.
    EXPECT_FALSE(Iterator.First());
    EXPECT_FALSE(Iterator.Last());
    EXPECT_FALSE(Iterator.Next());
    EXPECT_FALSE(Iterator.Prior());
    EXPECT_EQ(Iterator.Index(), -1);
    EXPECT_EQ(Iterator.Current(), nullptr);
}

} // namespace
