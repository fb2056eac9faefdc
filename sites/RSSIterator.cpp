/*
 * Steps through a channel's items by index and passes over those that Accept turns down. First,
 * Last, Next and Prior choose a starting index and a direction, and Seek does the walking and
 * stores the index it finds. No result is cached, so a changed filter or list counts from the next
 * move on. FData turns null when the channel is destroyed first, so it is tested before use.
 */
#include "sites/RSSIterator.h"

#include "platform/ByteText.h"
#include "sites/RSSData.h"

#include <algorithm>

namespace {

bool HoldsCategory(const std::vector<std::string>& List, std::string_view Category) {
    return std::any_of(List.begin(), List.end(), [Category](const std::string& Entry) {
        return platform::AsciiSameText(Entry, Category);
    });
}

} // namespace

TRSSIterator::TRSSIterator(TRSSData* Data) : TRSSIterator(Data, false) {}

TRSSIterator::TRSSIterator(TRSSData* Data, bool OwnedByData) : FData(Data) {
    if (FData != nullptr) {
        FData->RegisterIterator(this, OwnedByData);
    }
}

TRSSIterator::~TRSSIterator() {
    if (FData != nullptr) {
        FData->UnregisterIterator(this);
    }
}

bool TRSSIterator::Accept(const TRSSItem& Item) const {
    // One matching product is enough, and an item that names no products passes for any of them.
    if (!Products.empty() &&
        std::none_of(Products.begin(), Products.end(),
                     [&Item](const std::string& P) { return Item.ForProduct(P); })) {
        return false;
    }
    if (!IncludeRead && Item.Read) {
        return false;
    }
    // The two bounds form a half-open range: VersionGTEQ 200 with VersionLT 300 lets versions 200
    // to 299 through.
    if (Version != 0 && Item.VersionGTEQ != 0 && Item.VersionGTEQ > Version) {
        return false;
    }
    if (Version != 0 && Item.VersionLT != 0 && Item.VersionLT <= Version) {
        return false;
    }
    if (!IncludeCategories.empty() && !HoldsCategory(IncludeCategories, Item.Category)) {
        return false;
    }
    return !HoldsCategory(ExcludeCategories, Item.Category);
}

bool TRSSIterator::Seek(int From, int Step) {
    const int Count = FData != nullptr ? FData->Count() : 0;
    for (int I = From; I >= 0 && I < Count; I += Step) {
        if (Accept(*FData->Items(I))) {
            FIndex = I;
            return true;
        }
    }
    FIndex = -1;
    return false;
}

bool TRSSIterator::First() {
    if (FData == nullptr || FData->Count() == 0) {
        return false;
    }
    return Seek(0, 1);
}

bool TRSSIterator::Last() {
    if (FData == nullptr || FData->Count() == 0) {
        return false;
    }
    return Seek(FData->Count() - 1, -1);
}

bool TRSSIterator::Next() {
    // A Next that finds nothing leaves the index at -1, so one more call starts again from the
    // front; a loop has to stop at the first false.
    return FIndex < 0 ? First() : Seek(FIndex + 1, 1);
}

bool TRSSIterator::Prior() {
    if (FIndex < 0) {
        return Last();
    }
    // An index left beyond the end by a shrunken list starts from the end.
    const int Count = FData != nullptr ? FData->Count() : 0;
    // With index 9 and 4 items left the search starts at 3. From index 0 it starts at -1, finds
    // nothing and leaves the index at -1.
    return Seek(std::min(FIndex, Count) - 1, -1);
}

TRSSItem* TRSSIterator::Current() const {
    if (FData == nullptr || FIndex < 0 || FIndex >= FData->Count()) {
        return nullptr;
    }
    return FData->Items(FIndex);
}
