/*
 * Holds the items of a feed and applies two optional date rules to them: PubDate as the newest
 * item date, and a list in newest-first order. A date set on an item reaches its owner through
 * ItemDateChanged, which applies the rules at once or, while a reader has deferred them, notes
 * that they are due. The channel also keeps a register of its iterators, which they enter and
 * leave themselves, so that its destructor can free or detach those still there.
 */
#include "sites/RSSData.h"

#include "foundation/StringUtil.h"
#include "platform/ByteText.h"
#include "sites/RSSIterator.h"

#include <algorithm>
#include <unordered_set>

namespace {

bool HoldsText(const std::vector<std::string>& List, std::string_view Text) {
    return std::any_of(List.begin(), List.end(), [Text](const std::string& Entry) {
        return platform::AsciiSameText(Entry, Text);
    });
}

// Now without its milliseconds: a feed keeps dates to the second, so an item
// made here reads back from a written feed with the same date and identity.
TDateTime NowToTheSecond() {
    const TDateTimeParts P = DecodeDateTime(Now());
    return EncodeDateTime(P.Year, P.Month, P.Day, P.Hour, P.Minute, P.Second, 0);
}

} // namespace

// ---------------------------------------------------------------- TAppendList

bool TAppendItem::Matches(std::string_view Product) const {
    return HoldsText(Products, Product);
}

TAppendItem* TAppendList::Add() {
    return FItems.Items(FItems.Add(std::make_unique<TAppendItem>()));
}

// ---------------------------------------------------------------- TRSSItem

TRSSItem::TRSSItem(TRSSData* Owner) : FOwner(Owner) {
    const bool Sort = Owner != nullptr && Owner->SortByDate;
    if (Owner != nullptr) {
        // The item is in no list while it is being constructed, so there is nothing to sort. The
        // owner's setting is put back below.
        Owner->SortByDate = false;
    }
    SetPubDate(NowToTheSecond());
    if (Owner != nullptr) {
        Owner->SortByDate = Sort;
    }
}

void TRSSItem::SetPubDate(TDateTime Date) {
    FPubDate = Date;
    if (FOwner != nullptr) {
        FOwner->ItemDateChanged(this);
    }
}

std::string TRSSItem::ItemID() const {
    // Without a GUID the identity changes with the date or the title, and an id stored earlier no
    // longer matches in MarkRead.
    return GUID.empty() ? FloatToStr(FPubDate) + Title : GUID;
}

bool TRSSItem::ForProduct(std::string_view Product) const {
    return Products.empty() || HoldsText(Products, Product);
}

std::string TRSSItem::GetFullDescription(const std::vector<std::string>& ForProducts) const {
    // Without a "<.>" Cut is npos and substr keeps the whole text; "Short<.>Long" gives "Short".
    const std::size_t Cut = Description.find("<.>");
    std::string Text = Description.substr(0, Cut);
    for (int I = 0; I < Appends.Count(); ++I) {
        const TAppendItem& Fragment = *Appends.Items(I);
        // A fragment is added once, however many of the products it matches.
        if (std::any_of(ForProducts.rbegin(), ForProducts.rend(),
                        [&Fragment](const std::string& P) { return Fragment.Matches(P); })) {
            Text += Fragment.Text;
        }
    }
    return Text;
}

// ---------------------------------------------------------------- TRSSData

TRSSData::TRSSData() = default;

TRSSData::~TRSSData() {
    while (!FIterators.empty()) {
        const TRegisteredIterator Last = FIterators.back();
        FIterators.pop_back();
        // Cleared before the delete, so that the iterator's destructor does not call back into the
        // channel that is being destroyed.
        Last.Iterator->FData = nullptr;
        if (Last.Owned) {
            delete Last.Iterator;
        }
    }
}

std::unique_ptr<TRSSItem> TRSSData::NewItem() {
    return std::make_unique<TRSSItem>(this);
}

void TRSSData::Clear() {
    // Channel fields such as Title keep their values. An iterator's index may now lie past the
    // end, which its Current and Prior allow for.
    FItems.Clear();
    FState = 0;
}

void TRSSData::InsertItem(std::unique_ptr<TRSSItem> Item) {
    FItems.Insert(0, std::move(Item));
}

void TRSSData::AppendItem(std::unique_ptr<TRSSItem> Item) {
    FItems.Add(std::move(Item));
}

TRSSIterator* TRSSData::NewIterator() {
    // The constructor registers the iterator as owned, so the channel's destructor deletes it
    // unless the caller did so before.
    auto* Iterator = new TRSSIterator(this, true);
    return Iterator;
}

void TRSSData::RegisterIterator(TRSSIterator* Iterator, bool Owned) {
    FIterators.push_back({Iterator, Owned});
}

void TRSSData::UnregisterIterator(TRSSIterator* Iterator) {
    std::erase_if(FIterators, [Iterator](const TRegisteredIterator& Entry) {
        return Entry.Iterator == Iterator;
    });
}

void TRSSData::MarkRead(const std::vector<std::string>& Ids) {
    // Ids that match no item have no effect, and items already read stay read even when Ids lacks
    // them.
    const std::unordered_set<std::string> Set(Ids.begin(), Ids.end());
    for (const auto& Item : FItems.List()) {
        if (Set.contains(Item->ItemID())) {
            Item->Read = true;
        }
    }
}

void TRSSData::SetKeepNewestDate(bool Value) {
    FKeepNewestDate = Value;
    if (Value) {
        RecomputeNewestDate();
    }
}

void TRSSData::ItemDateChanged(TRSSItem* Item) {
    // TRSSReader sets this flag while an item is open; its EndItem clears it and calls here again
    // if a date came in.
    if (FDeferDateRules) {
        FDatePending = true;
        return;
    }
    if (FKeepNewestDate) {
        RecomputeNewestDate();
    }
    if (SortByDate) {
        MoveByDate(Item);
    }
}

void TRSSData::RecomputeNewestDate() {
    // A full pass is needed because the newest item may just have been given an older date. An
    // empty list gives 0.
    PubDate = 0;
    for (const auto& Item : FItems.List()) {
        PubDate = std::max(PubDate, Item->PubDate());
    }
}

void TRSSData::MoveByDate(TRSSItem* Item) {
    // Taken out first, so that the search below compares the item with the others and not with
    // itself.
    std::unique_ptr<TRSSItem> Taken = FItems.Remove(Item);
    if (!Taken) {
        return;
    }
    // After the last item dated the same or later: the list stays newest
    // first, and among equal dates the moved item comes last. Searching from
    // the end finds an older item's place at once, the usual case when a feed
    // is read newest first.
    int Place = Count();
    // With dates 9, 7, 7, 3 in the list and a moved item dated 7, Place goes from 4 to 3 and the
    // item lands between the second 7 and the 3.
    while (Place > 0 && FItems.Items(Place - 1)->PubDate() < Item->PubDate()) {
        --Place;
    }
    FItems.Insert(Place, std::move(Taken));
}

bool TRSSData::SkipHour(int Hour) const {
    // Hour 1 is kept at index 0 and hour 24 at index 23; the range test must come before the array
    // access.
    return Hour >= 1 && Hour <= 24 && FSkipHours[static_cast<std::size_t>(Hour - 1)];
}

void TRSSData::SetSkipHour(int Hour, bool Value) {
    // The reader relies on this test: it passes 0 for an hour that is no number, and nothing is
    // set.
    if (Hour >= 1 && Hour <= 24) {
        FSkipHours[static_cast<std::size_t>(Hour - 1)] = Value;
    }
}

bool TRSSData::SkipDay(int Day) const {
    return Day >= 0 && Day <= 6 && FSkipDays[static_cast<std::size_t>(Day)];
}

void TRSSData::SetSkipDay(int Day, bool Value) {
    if (Day >= 0 && Day <= 6) {
        FSkipDays[static_cast<std::size_t>(Day)] = Value;
    }
}
