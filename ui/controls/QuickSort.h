#pragma once

#include "foundation/Exception.h"

#include <functional>

// Raised by TQuickSort when it cannot sort.
class EQuickSortError : public Exception {
public:
    using Exception::Exception;
};

// A quicksort that knows the items only through its two events: OnCompare
// (negative, zero or positive as item I sorts before, with or after item J)
// and OnSwap (exchange items I and J). Items never move except through
// OnSwap, and the pivot is followed by its position.
//
// Whatever OnCompare answers, no position outside L..R is ever passed to an
// event and the sort ends; the result is sorted when OnCompare is a strict
// weak order. The recursion goes into the smaller part only, so its depth
// stays below log2 of the item count, and a range that keeps splitting
// badly (an organ-pipe list against the middle pivot) is finished by a
// heapsort through the same events, so no list takes quadratic time.
class TQuickSort {
public:
    std::function<int(int I, int J)> OnCompare;
    std::function<void(int I, int J)> OnSwap;

    // Sorts positions L..R; raises EQuickSortError "Quicksort: Event(s) not
    // assigned" unless both events are set.
    void Sort(int L, int R);

private:
    void SortRange(int L, int R, int DepthLimit);
    void HeapSort(int L, int R);
    void SiftDown(int L, int Root, int End);
};
