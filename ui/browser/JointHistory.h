#pragma once

#include <cstddef>
#include <optional>
#include <vector>

// One back-and-forward history over several pages that each keep a history
// of their own, such as the browser's pages of different profiles: the
// entries in the order the user met them, whichever page holds them.
class TJointHistory {
public:
    struct TEntry {
        int Page = 0;  // which page
        int Index = 0; // the entry of that page's own history
        bool operator==(const TEntry&) const = default;
    };

    // The page committed a navigation and now shows its entry Index. A new
    // entry (a link, a typed address, a form) drops every entry after the
    // current one. Otherwise the page moved in its own history: to the
    // entry just before or after the current one, or stayed (a reload).
    void Committed(int Page, int Index, bool NewEntry);

    // The entry a step back or forward leads to, which becomes the current
    // one; nothing at either end.
    std::optional<TEntry> Back();
    std::optional<TEntry> Forward();

    bool CanGoBack() const { return FPosition > 0; }
    bool CanGoForward() const { return FPosition + 1 < FEntries.size(); }
    std::optional<TEntry> Current() const;

private:
    std::vector<TEntry> FEntries;
    std::size_t FPosition = 0;
};
