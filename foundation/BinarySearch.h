#pragma once

#include "foundation/Exception.h"

#include <functional>
#include <string>

// Raised by TBinarySearch when it is asked to search without a comparison.
class EBinSearchError : public Exception {
public:
    using Exception::Exception;
};

// The probe shared by every TBinarySearch: Compare(Index) gives a negative,
// zero or positive order as the item at Index (0-based) sorts before, equal to
// or after the key. The probe order is fixed (largest power of two first), and
// it decides where an equal item sends the probe, hence where duplicates go.
// Returns the 0-based index found, or the insert position in InsertMode; -1
// when not found, or in InsertMode when an equal item exists and duplicates
// are not allowed.
int BinarySearchProbe(int Count, bool InsertMode, bool AllowDuplicates,
                      const std::function<int(int Index)>& Compare);

// Binary search over any indexed collection through a comparison callback.
// OnCompare(Sender, Index, Key) returns a negative value, zero or a positive
// value as the item at the 0-based Index sorts before, equal to or after Key;
// compare three-way, never by subtracting (that overflows).
template <typename TKey> class TBinarySearch {
public:
    using TCompareEvent = std::function<int(TBinarySearch& Sender, int Index, const TKey& Key)>;

    TCompareEvent OnCompare;

    int Count() const { return FCount; }
    void SetCount(int Value) { FCount = Value; }
    bool AllowDuplicates() const { return FAllowDuplicates; }
    void SetAllowDuplicates(bool Value) { FAllowDuplicates = Value; }

    // Exact mode: the index of an item equal to Key, else -1. Insert mode:
    // where Key belongs (after the equal ones when duplicates are allowed),
    // or -1 when an equal item exists and duplicates are not allowed.
    int Search(const TKey& Key, bool InsertMode) {
        if (!OnCompare) {
            throw EBinSearchError("OnCompare not assigned");
        }
        return BinarySearchProbe(FCount, InsertMode, FAllowDuplicates,
                                 [&](int Index) { return OnCompare(*this, Index, Key); });
    }

    int FindInsertPos(const TKey& Key) { return Search(Key, true); }

private:
    int FCount = 0;
    bool FAllowDuplicates = false;
};
