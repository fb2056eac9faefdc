#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What the addresses of one document resolved to, so that an address a page
// writes again (a site's menu, an index's many links to one page) is resolved
// once. The entries lie in one text and two arrays that keep their room from
// document to document; a document with more (or longer) addresses than the
// memo holds simply resolves the rest each time.
class TResolveMemo {
public:
    struct TFound {
        bool IsWeb = false;
        std::string_view Absolute;
        std::string_view LocalName;
    };

    // Forgets every entry, keeping the room.
    void Clear() {
        if (!FEntries.empty())
            std::fill(FSlots.begin(), FSlots.end(), Empty);
        FText.clear();
        FEntries.clear();
    }

    // The entry of Address, or false.
    bool Find(std::string_view Address, TFound& Found) const {
        if (FSlots.empty())
            return false;
        const size_t Hash = std::hash<std::string_view>()(Address);
        for (size_t Slot = Hash & (FSlots.size() - 1);; Slot = (Slot + 1) & (FSlots.size() - 1)) {
            const int32_t Index = FSlots[Slot];
            if (Index == Empty)
                return false;
            const TEntry& E = FEntries[static_cast<size_t>(Index)];
            if (E.Hash == Hash && View(E.Key, E.KeyLength) == Address) {
                Found.IsWeb = E.IsWeb;
                Found.Absolute = View(E.Absolute, E.AbsoluteLength);
                Found.LocalName = View(E.LocalName, E.LocalNameLength);
                return true;
            }
        }
    }

    // Keeps what Address resolved to, when there is room.
    void Add(std::string_view Address, bool IsWeb, std::string_view Absolute,
             std::string_view LocalName) {
        const size_t Size = Address.size() + Absolute.size() + LocalName.size();
        if (FEntries.size() >= MaxEntries || FText.size() + Size > MaxText)
            return;
        if (FSlots.empty() || (FEntries.size() + 1) * 2 > FSlots.size())
            Grow();
        TEntry E;
        E.Hash = std::hash<std::string_view>()(Address);
        E.IsWeb = IsWeb;
        E.Key = Append(Address);
        E.KeyLength = static_cast<uint32_t>(Address.size());
        E.Absolute = Append(Absolute);
        E.AbsoluteLength = static_cast<uint32_t>(Absolute.size());
        E.LocalName = Append(LocalName);
        E.LocalNameLength = static_cast<uint32_t>(LocalName.size());
        FEntries.push_back(E);
        Place(FEntries.size() - 1);
    }

    // Whether the memo holds more room than a page of common size needs.
    bool Large() const { return FText.capacity() > LargeText || FSlots.size() > LargeSlots; }
    // Gives all room back.
    void Release() {
        std::string().swap(FText);
        std::vector<TEntry>().swap(FEntries);
        std::vector<int32_t>().swap(FSlots);
    }

private:
    struct TEntry {
        size_t Hash = 0;
        uint32_t Key = 0;
        uint32_t KeyLength = 0;
        uint32_t Absolute = 0;
        uint32_t AbsoluteLength = 0;
        uint32_t LocalName = 0;
        uint32_t LocalNameLength = 0;
        bool IsWeb = false;
    };
    static constexpr int32_t Empty = -1;
    static constexpr size_t MaxEntries = size_t{1} << 16;
    static constexpr size_t MaxText = size_t{2} << 20;
    static constexpr size_t LargeText = size_t{64} << 10;
    static constexpr size_t LargeSlots = size_t{1} << 11;

    std::string_view View(uint32_t At, uint32_t Length) const {
        return std::string_view(FText).substr(At, Length);
    }
    uint32_t Append(std::string_view S) {
        const auto At = static_cast<uint32_t>(FText.size());
        FText.append(S);
        return At;
    }
    void Place(size_t Index) {
        const size_t Hash = FEntries[Index].Hash;
        size_t Slot = Hash & (FSlots.size() - 1);
        while (FSlots[Slot] != Empty)
            Slot = (Slot + 1) & (FSlots.size() - 1);
        FSlots[Slot] = static_cast<int32_t>(Index);
    }
    void Grow() {
        FSlots.assign(FSlots.empty() ? 256 : FSlots.size() * 2, Empty);
        for (size_t I = 0; I < FEntries.size(); ++I)
            Place(I);
    }

    std::string FText;
    std::vector<TEntry> FEntries;
    // Indexes into FEntries by hash, open addressing; a power of two long.
    std::vector<int32_t> FSlots;
};
