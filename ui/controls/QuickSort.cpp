#include "ui/controls/QuickSort.h"

void TQuickSort::Sort(int L, int R) {
    if (!OnCompare || !OnSwap) {
        throw EQuickSortError("Quicksort: Event(s) not assigned");
    }
    if (L >= R) {
        return;
    }
    int DepthLimit = 2;
    for (long long Count = static_cast<long long>(R) - L + 1; Count > 1; Count /= 2) {
        DepthLimit += 2;
    }
    SortRange(L, R, DepthLimit);
}

void TQuickSort::SortRange(int L, int R, int DepthLimit) {
    while (L < R) {
        if (DepthLimit-- == 0) {
            HeapSort(L, R);
            return;
        }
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
                SortRange(L, J, DepthLimit);
            }
            L = I;
        } else {
            if (I < R) {
                SortRange(I, R, DepthLimit);
            }
            R = J;
        }
    }
}

// Moves the item at Root down the heap of positions L..End (children of
// position L + k at L + 2k + 1 and L + 2k + 2).
void TQuickSort::SiftDown(int L, int Root, int End) {
    for (;;) {
        const long long Child = 2LL * (Root - L) + 1 + L;
        if (Child > End) {
            return;
        }
        int Largest = Root;
        if (OnCompare(Largest, static_cast<int>(Child)) < 0) {
            Largest = static_cast<int>(Child);
        }
        if (Child + 1 <= End && OnCompare(Largest, static_cast<int>(Child + 1)) < 0) {
            Largest = static_cast<int>(Child + 1);
        }
        if (Largest == Root) {
            return;
        }
        OnSwap(Root, Largest);
        Root = Largest;
    }
}

void TQuickSort::HeapSort(int L, int R) {
    for (int Start = L + (R - L - 1) / 2; Start >= L; --Start) {
        SiftDown(L, Start, R);
    }
    for (int End = R; End > L; --End) {
        OnSwap(L, End);
        SiftDown(L, L, End - 1);
    }
}
