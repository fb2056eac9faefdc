#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// A parser's memory of names it has interned: a direct-mapped table from the
// bytes of a name in the text to its identifier and interned text. Its entries
// are facts that never change (an identifier and its text never move), so it
// is read without the name table's lock; a miss only sends the name to the
// table.
class TNameCache {
public:
    // A name as it stands in the text: its length, its first and last 8 bytes
    // (overlapping for shorter names; zero-filled), and its slot.
    struct TKey {
        uint64_t First = 0;
        uint64_t Last = 0;
        size_t Length = 0;
        size_t Slot = 0;
    };

    // Available: bytes that may be read from Buffer (at least Length).
    static TKey KeyOf(const char* Buffer, size_t Length, size_t Available);

    // The identifier of the name, or -1 when the cache does not know it.
    int Find(const TKey& Key, const char* Buffer) const;
    void Store(const TKey& Key, const std::string* Interned, int Ident);

private:
    struct TEntry {
        uint64_t First = 0;
        uint64_t Last = 0;
        size_t Length = 0;
        const std::string* Name = nullptr;
        int Ident = -1;
    };
    static constexpr size_t Size = 1024;
    std::array<TEntry, Size> FEntries{};
};
