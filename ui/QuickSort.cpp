#include "ui/QuickSort.h"

void TQuickSort::Sort(int L, int R) {
    if (!OnCompare || !OnSwap) {
        throw EQuickSortError("Quicksort: Event(s) not assigned");
    }
    SortRange(L, R);
}

void TQuickSort::SortRange(int L, int R) {
    while (L < R) {
        int P = L + (R - L) / 2;
        int I = L;
        int J = R;
        do {
            // The bounds keep an inconsistent comparison from running the
            // scans off the range; a consistent one stops at the pivot.
            while (I < R && OnCompare(I, P) < 0) {
                ++I;
            }
            while (J > L && OnCompare(J, P) > 0) {
                --J;
            }
            if (I <= J) {
                if (I != J) {
                    OnSwap(I, J);
                    if (P == I) {
                        P = J;
                    } else if (P == J) {
                        P = I;
                    }
                }
                ++I;
                --J;
            }
        } while (I <= J);
        // Recurse into the smaller part, go on with the larger one.
        if (J - L < R - I) {
            if (L < J) {
                SortRange(L, J);
            }
            L = I;
        } else {
            if (I < R) {
                SortRange(I, R);
            }
            R = J;
        }
    }
}
