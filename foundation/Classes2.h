#pragma once

#include "foundation/BinarySearch.h"
#include "foundation/Exception.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Raised when a list is indexed outside its items.
class EListError : public Exception {
public:
    using Exception::Exception;
};

// Throws EListError "List index out of bounds (Index)" unless 0 <= Index < Limit.
void CheckListIndex(int Index, int Limit);

// A list that owns its items and frees them: Clear, Delete and destruction
// free, Extract and Remove hand the item back to the caller. Entries may be
// null. Indexes are 0-based; a bad index raises EListError.
template <typename T> class TObjectList {
public:
    TObjectList() = default;
    TObjectList(const TObjectList&) = delete;
    TObjectList& operator=(const TObjectList&) = delete;
    virtual ~TObjectList() { FreeAll(); }

    int Count() const { return static_cast<int>(FItems.size()); }
    int Capacity() const { return static_cast<int>(FItems.capacity()); }
    void SetCapacity(int Value) { FItems.reserve(static_cast<std::size_t>(std::max(Value, 0))); }

    T* Items(int Index) const {
        CheckListIndex(Index, Count());
        return FItems[static_cast<std::size_t>(Index)].get();
    }
    T* operator[](int Index) const { return Items(Index); }

    // The items in list order, for reading and range-for.
    const std::vector<std::unique_ptr<T>>& List() const { return FItems; }

    // Appends Item (the list takes ownership) and returns its index.
    int Add(std::unique_ptr<T> Item) {
        FItems.push_back(std::move(Item));
        return Count() - 1;
    }

    // Inserts Item before Index (Count appends).
    void Insert(int Index, std::unique_ptr<T> Item) {
        CheckListIndex(Index, Count() + 1);
        FItems.insert(FItems.begin() + Index, std::move(Item));
    }

    // First index holding Item, -1 when absent.
    int IndexOf(const T* Item) const {
        for (std::size_t I = 0; I < FItems.size(); ++I) {
            if (FItems[I].get() == Item) {
                return static_cast<int>(I);
            }
        }
        return -1;
    }

    // Frees the item at Index, then removes its slot.
    void Delete(int Index) {
        CheckListIndex(Index, Count());
        FItems[static_cast<std::size_t>(Index)].reset();
        FItems.erase(FItems.begin() + Index);
    }

    // Removes the slot at Index without freeing: the caller takes the item.
    std::unique_ptr<T> Extract(int Index) {
        CheckListIndex(Index, Count());
        std::unique_ptr<T> Item = std::move(FItems[static_cast<std::size_t>(Index)]);
        FItems.erase(FItems.begin() + Index);
        return Item;
    }

    // Takes the first slot holding Item out without freeing it and hands the
    // item to the caller; null when Item is not in the list.
    std::unique_ptr<T> Remove(const T* Item) {
        const int Index = IndexOf(Item);
        return Index < 0 ? nullptr : Extract(Index);
    }

    // Orders the items by Less, keeping equal items in their order.
    void Sort(const std::function<bool(const T& A, const T& B)>& Less) {
        std::stable_sort(
            FItems.begin(), FItems.end(),
            [&](const std::unique_ptr<T>& A, const std::unique_ptr<T>& B) { return Less(*A, *B); });
    }

    // Frees every item from the last index down to the first, then empties
    // the list.
    virtual void Clear() { FreeAll(); }

private:
    void FreeAll() {
        for (std::size_t I = FItems.size(); I-- > 0;) {
            FItems[I].reset();
        }
        FItems.clear();
    }

    std::vector<std::unique_ptr<T>> FItems;
};

// A list of signed 32-bit integers in insertion order, or in ascending order
// while Sorted is on. Indexes are 0-based; a bad index raises EListError.
class TIntegerList {
public:
    TIntegerList();
    TIntegerList(const TIntegerList&) = delete;
    TIntegerList& operator=(const TIntegerList&) = delete;
    virtual ~TIntegerList() = default;

    int Count() const { return static_cast<int>(FItems.size()); }
    int Capacity() const { return static_cast<int>(FItems.capacity()); }
    void SetCapacity(int Value) { FItems.reserve(static_cast<std::size_t>(std::max(Value, 0))); }
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value) { FSorted = Value; }

    int32_t Items(int Index) const;
    void SetItems(int Index, int32_t Value);
    int32_t operator[](int Index) const { return Items(Index); }
    const std::vector<int32_t>& List() const { return FItems; }

    // Appends Value, or inserts it at its sorted place while Sorted is on.
    // Returns its index; -1 when Sorted refuses a value that is already
    // present (the list is then unchanged).
    int Add(int32_t Value);
    void Insert(int Index, int32_t Value);
    void Delete(int Index);
    // First index holding Value (linear scan), -1 when absent.
    int IndexOf(int32_t Value) const;
    // Removes the first occurrence of Value; returns its former index or -1.
    int Remove(int32_t Value);
    void Clear() { FItems.clear(); }

    TBinarySearch<int32_t>& Search() { return FSearch; }

private:
    std::vector<int32_t> FItems;
    TBinarySearch<int32_t> FSearch;
    bool FSorted = false;
};
