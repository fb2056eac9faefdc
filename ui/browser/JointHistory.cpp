#include "ui/browser/JointHistory.h"

void TJointHistory::Committed(int Page, int Index, bool NewEntry) {
    const TEntry Entry{Page, Index};
    if (FEntries.empty()) {
        FEntries.push_back(Entry);
        FPosition = 0;
        return;
    }
    if (!NewEntry) {
        if (FEntries[FPosition] == Entry) {
            return;
        }
        if (FPosition > 0 && FEntries[FPosition - 1] == Entry) {
            --FPosition;
            return;
        }
        if (FPosition + 1 < FEntries.size() && FEntries[FPosition + 1] == Entry) {
            ++FPosition;
            return;
        }
        // A move this history does not know (several steps at once): the
        // entry counts as new.
    } else if (FEntries[FPosition] == Entry) {
        // The page put the new address in place of its current entry (the
        // engine does that for the same address again).
        return;
    }
    FEntries.resize(FPosition + 1);
    FEntries.push_back(Entry);
    FPosition = FEntries.size() - 1;
}

std::optional<TJointHistory::TEntry> TJointHistory::Back() {
    if (!CanGoBack()) {
        return std::nullopt;
    }
    return FEntries[--FPosition];
}

std::optional<TJointHistory::TEntry> TJointHistory::Forward() {
    if (!CanGoForward()) {
        return std::nullopt;
    }
    return FEntries[++FPosition];
}

std::optional<TJointHistory::TEntry> TJointHistory::Current() const {
    if (FEntries.empty()) {
        return std::nullopt;
    }
    return FEntries[FPosition];
}
