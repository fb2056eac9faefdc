#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TRSSData;
class TRSSItem;

// Walks the items of a channel that are meant for a program: its products,
// its version, the categories it wants, and whether read items count. An
// iterator registers itself on its channel; a channel that is destroyed
// frees the iterators it made (TRSSData::NewIterator) and detaches the
// others, which then find nothing.
class TRSSIterator {
public:
    explicit TRSSIterator(TRSSData* Data);
    ~TRSSIterator();
    TRSSIterator(const TRSSIterator&) = delete;
    TRSSIterator& operator=(const TRSSIterator&) = delete;

    // Each moves Index to the first accepted item from the start, the next
    // one after Index, the last one from the end or the previous one before
    // Index, and tells whether there was one (Index is -1 when not). Next
    // with Index -1 acts as First, Prior with Index -1 as Last.
    bool First();
    bool Next();
    bool Last();
    bool Prior();
    // The item at Index; null when there is none.
    TRSSItem* Current() const;
    // Whether the item is meant for this iterator; the tests in order:
    // products, read, lower version bound, upper version bound, included
    // categories, excluded categories.
    bool Accept(const TRSSItem& Item) const;

    TRSSData* Data() const { return FData; }
    int Index() const { return FIndex; }

    // The program's version; 0 tests no version.
    std::int32_t Version = 0;
    // The program's product codes; empty tests no product.
    std::vector<std::string> Products;
    // Category names, compared ignoring ASCII case.
    std::vector<std::string> ExcludeCategories;
    std::vector<std::string> IncludeCategories;
    bool IncludeRead = true;

private:
    friend class TRSSData;
    TRSSIterator(TRSSData* Data, bool OwnedByData);
    // The first accepted index from From in steps of Step (1 or -1).
    bool Seek(int From, int Step);

    TRSSData* FData;
    int FIndex = -1;
};
