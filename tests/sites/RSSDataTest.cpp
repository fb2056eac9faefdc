/*
 * Tests the channel class TRSSData together with the items it owns: defaults, item identity, date
 * order, skip sets, clearing and the lifetime of iterators. The tests fill a channel through
 * AddRSSItem and keep the returned pointers, which stay the channel's property. SetPubDate on an
 * item also acts on the owning channel, which can move the item in its list or renew the channel's
 * own PubDate. SortByDate and SetKeepNewestDate switch these two reactions on.
 */
#include "sites/RSSData.h"

#include "foundation/DateTime.h"
#include "sites/RSSIterator.h"
#include "tests/sites/RSSSupport.h"
#include "tests/support/FixedClock.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testsupport::AddRSSItem;
using testsupport::RSSTitles;

// TDateTime counts days and holds the time of day as the fraction, so adding 1 gives the same hour
// one day later.
const TDateTime Monday = EncodeDateTime(2024, 1, 1, 9, 0, 0, 0);
const TDateTime Tuesday = Monday + 1;
const TDateTime Wednesday = Monday + 2;

TEST(RSSData, Defaults) {
    // A quarter of a day moves 09:00 to 15:00, and 0.1234 / 86400 adds 0.1234 of a second, which
    // the item's date has to drop.
    testsupport::FixedClock Clock(Monday + 0.25 + 0.1234 / 86400);
    TRSSData Data;
    EXPECT_EQ(Data.Title, "<Unknown>");
    EXPECT_EQ(Data.Language, "en");
    EXPECT_EQ(Data.CloudPort, 80);
    EXPECT_EQ(Data.ImageWidth, 88);
    EXPECT_EQ(Data.ImageHeight, 31);
    EXPECT_EQ(Data.Format, 1);
    EXPECT_EQ(Data.GeneratorText, "Brackwater Software RSS Generator");
    EXPECT_EQ(Data.State(), 0);
    // The new item already knows its channel but is not in the list, so Count() stays 0 until
    // InsertItem takes it over.
    const std::unique_ptr<TRSSItem> Item = Data.NewItem();
    EXPECT_EQ(Item->Owner(), &Data);
    EXPECT_EQ(Data.Count(), 0);
    // Made now, to the second.
    EXPECT_EQ(Item->PubDate(), EncodeDateTime(2024, 1, 1, 15, 0, 0, 0));
}

TEST(RSSData, FullDescriptionForProducts) {
    TRSSItem Item(nullptr);
    Item.Description = "a<.>z";
    const std::vector<std::pair<std::string, std::vector<std::string>>> Fragments = {
        {"b", {"gold"}}, {"c", {"silver"}}, {"d", {"gold", "silver"}}};
    for (const auto& [Text, Products] : Fragments) {
        TAppendItem* Fragment = Item.Appends.Add();
        Fragment->Text = Text;
        Fragment->Products = Products;
    }
    // The description is cut at "<.>", then the fragments that share a product with the caller
    // follow in the order they were added. For gold, "a<.>z" becomes "a", b and d match, c is for
    // silver, and the result is "abd". Case does not matter, so GOLD gives the same.
    const std::vector<std::pair<std::vector<std::string>, std::string>> Cases = {
        {{}, "a"},           {{"gold"}, "abd"}, {{"gold", "silver"}, "abcd"},
        {{"silver"}, "acd"}, {{"GOLD"}, "abd"}, {{"tin"}, "a"},
    };
    for (const auto& [Products, Expected] : Cases) {
        EXPECT_EQ(Item.GetFullDescription(Products), Expected) << testing::PrintToString(Products);
    }
    // Without the mark the text is kept whole, and silver still adds c and d.
    Item.Description = "no cut";
    EXPECT_EQ(Item.GetFullDescription({"silver"}), "no cutcd");
    Item.Description = "<.>first<.>second";
    EXPECT_EQ(Item.GetFullDescription({}), "");
}

TEST(RSSData, ItemIdentityAndReadMarks) {
    TRSSData Data;
    TRSSItem* WithGuid = AddRSSItem(Data, "t1");
    WithGuid->GUID = "guid-1";
    TRSSItem* Without = AddRSSItem(Data, "t2");
    Without->SetPubDate(EncodeDateTime(2024, 1, 1, 12, 0, 0, 0));
    TRSSItem* Other = AddRSSItem(Data, "t3");
    EXPECT_EQ(WithGuid->ItemID(), "guid-1");
    // Without a GUID the identity is the date as a number followed by the title: day 45292 is 1
    // January 2024 and .5 is noon.
    EXPECT_EQ(Without->ItemID(), "45292.5t2");
    Data.MarkRead({"guid-1", "45292.5t2", "unknown"});
    EXPECT_TRUE(WithGuid->Read);
    EXPECT_TRUE(Without->Read);
    EXPECT_FALSE(Other->Read);
    // A changed title is a new item.
    Without->Read = false;
    Without->Title = "t2 edited";
    Data.MarkRead({"45292.5t2"});
    EXPECT_FALSE(Without->Read);
}

TEST(RSSData, SortByDateKeepsNewestFirst) {
    TRSSData Data;
    TRSSItem* A = AddRSSItem(Data, "a");
    TRSSItem* B = AddRSSItem(Data, "b");
    TRSSItem* C = AddRSSItem(Data, "c");
    Data.SortByDate = true;
    A->SetPubDate(Monday);
    B->SetPubDate(Wednesday);
    C->SetPubDate(Tuesday);
    EXPECT_EQ(RSSTitles(Data), (std::vector<std::string>{"b", "c", "a"}));
    // Among equal dates the moved item comes last.
    A->SetPubDate(Tuesday);
    EXPECT_EQ(RSSTitles(Data), (std::vector<std::string>{"b", "c", "a"}));
    // Setting the date C already has still moves it behind A, its equal.
    C->SetPubDate(Tuesday);
    EXPECT_EQ(RSSTitles(Data), (std::vector<std::string>{"b", "a", "c"}));
    // Making an item does not move it, whatever its date.
    std::unique_ptr<TRSSItem> New = Data.NewItem();
    Data.InsertItem(std::move(New));
    EXPECT_EQ(Data.Count(), 4);
    EXPECT_TRUE(Data.SortByDate);
}

TEST(RSSData, KeepNewestDate) {
    TRSSData Data;
    TRSSItem* A = AddRSSItem(Data, "a");
    TRSSItem* B = AddRSSItem(Data, "b");
    A->SetPubDate(Monday);
    B->SetPubDate(Tuesday);
    Data.PubDate = 1;
    Data.SetKeepNewestDate(true);
    EXPECT_EQ(Data.PubDate, Tuesday);
    // The newest date is worked out again from the items, so it can also go back: with both on
    // Monday, Tuesday is gone.
    B->SetPubDate(Monday);
    EXPECT_EQ(Data.PubDate, Monday);
    A->SetPubDate(Wednesday);
    EXPECT_EQ(Data.PubDate, Wednesday);
    // Once switched off, the channel keeps the last date it took over.
    Data.SetKeepNewestDate(false);
    A->SetPubDate(Monday);
    EXPECT_EQ(Data.PubDate, Wednesday);
}

TEST(RSSData, SkipSetsTakeOnlyTheirRange) {
    TRSSData Data;
    // Hours run from 1 to 24 and days from 0 to 6; values outside are ignored when set and read as
    // false.
    for (const int Hour : {0, 1, 24, 25, -1}) {
        Data.SetSkipHour(Hour, true);
    }
    for (int Hour = -1; Hour <= 25; ++Hour) {
        EXPECT_EQ(Data.SkipHour(Hour), Hour == 1 || Hour == 24) << Hour;
    }
    for (const int Day : {-1, 0, 6, 7}) {
        Data.SetSkipDay(Day, true);
    }
    for (int Day = -1; Day <= 7; ++Day) {
        EXPECT_EQ(Data.SkipDay(Day), Day == 0 || Day == 6) << Day;
    }
    Data.SetSkipDay(6, false);
    EXPECT_FALSE(Data.SkipDay(6));
}

TEST(RSSData, ClearFreesTheItemsAndResetsTheReader) {
    TRSSData Data;
    Data.LoadFromText("<rss><channel><item/></channel></rss>", false);
    EXPECT_EQ(Data.State(), 8);
    Data.Clear();
    EXPECT_EQ(Data.Count(), 0);
    EXPECT_EQ(Data.State(), 0);
}

// Iterators made by the channel die with it; others are detached. Run under
// the address sanitizer, a double free or a dangling iterator shows here.
TEST(RSSData, IteratorLifetimes) {
    auto Data = std::make_unique<TRSSData>();
    AddRSSItem(*Data, "a");
    TRSSIterator* Owned = Data->NewIterator();
    TRSSIterator* FreedEarly = Data->NewIterator();
    TRSSIterator Outside(Data.get());
    EXPECT_TRUE(Owned->First());
    EXPECT_TRUE(Outside.First());
    // Deleting an iterator must also take it off the channel's list, or the reset below would free
    // it a second time.
    delete FreedEarly;
    // Owned dangles from here on, while Outside lives on the stack and must have lost its pointer
    // to the channel.
    Data.reset();
    EXPECT_EQ(Outside.Data(), nullptr);
    EXPECT_FALSE(Outside.First());
    EXPECT_FALSE(Outside.Next());
    EXPECT_EQ(Outside.Current(), nullptr);
}

} // namespace
