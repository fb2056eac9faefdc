#include "foundation/BinarySearch.h"

#include <cstdint>

int BinarySearchProbe(int Count, bool InsertMode, bool AllowDuplicates,
                      const std::function<int(int Index)>& Compare) {
    if (Count <= 0) {
        return InsertMode ? 0 : -1;
    }
    // P is a 1-based probe position; 64 bits so that doubling past a count
    // near the integer limit cannot overflow.
    int64_t P = 1;
    while (P <= Count) {
        P *= 2;
    }
    P /= 2;
    int64_t Step = P / 2;
    int Order = 0;
    for (;;) {
        // A probe past the end counts as an item that sorts after the key.
        Order = P <= Count ? Compare(static_cast<int>(P - 1)) : 1;
        if (InsertMode) {
            if (Order == 0 && !AllowDuplicates) {
                return -1;
            }
            if (Step < 1) {
                break;
            }
        } else {
            if (Order == 0) {
                return static_cast<int>(P - 1);
            }
            if (Step < 1) {
                return -1;
            }
        }
        if (Order <= 0) {
            P += Step;
        } else {
            P -= Step;
        }
        Step /= 2;
    }
    return static_cast<int>(Order > 0 ? P - 1 : P);
}
