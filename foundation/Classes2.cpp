/*
 * Implements the bounds check that the list classes share and the integer list, whose Add either
 * appends or asks the binary search for a position. The search calls back into the list to compare
 * items, so it holds no data of its own to keep in step except the item count.
 */
#include "foundation/Classes2.h"

#include <algorithm>
#include <compare>
#include <string>

void CheckListIndex(int Index, int Limit) {
    if (Index < 0 || Index >= Limit) {
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    }
}

TIntegerList::TIntegerList() {
    FSearch.OnCompare = [this](TBinarySearch<int32_t>&, int Index, const int32_t& Key) {
        const std::strong_ordering Order = Items(Index) <=> Key;
        return Order < 0 ? -1 : (Order > 0 ? 1 : 0);
    };
}

int32_t TIntegerList::Items(int Index) const {
    CheckListIndex(Index, Count());
    return FItems[static_cast<std::size_t>(Index)];
}

void TIntegerList::SetItems(int Index, int32_t Value) {
    CheckListIndex(Index, Count());
    FItems[static_cast<std::size_t>(Index)] = Value;
}

int TIntegerList::Add(int32_t Value) {
    if (!FSorted) {
        FItems.push_back(Value);
        return Count() - 1;
    }
    // The search must learn the current count before each lookup, since Insert, Delete and Clear
    // change the list without telling it.
    FSearch.SetCount(Count());
    const int Index = FSearch.FindInsertPos(Value);
    if (Index >= 0) {
        Insert(Index, Value);
    }
    return Index;
}

void TIntegerList::Insert(int Index, int32_t Value) {
    // The limit Count() + 1 allows appending: with 3 items, 0 to 3 pass and 4 throws.
    CheckListIndex(Index, Count() + 1);
    FItems.insert(FItems.begin() + Index, Value);
}

void TIntegerList::Delete(int Index) {
    CheckListIndex(Index, Count());
    FItems.erase(FItems.begin() + Index);
}

int TIntegerList::IndexOf(int32_t Value) const {
    const auto It = std::find(FItems.begin(), FItems.end(), Value);
    return It == FItems.end() ? -1 : static_cast<int>(It - FItems.begin());
}

int TIntegerList::Remove(int32_t Value) {
    const int Index = IndexOf(Value);
    if (Index >= 0) {
        Delete(Index);
    }
    return Index;
}
