#pragma once

#include "platform/ByteText.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

// A parser's memory of names it has interned: a small table from the bytes of
// a name in the text to its identifier and interned text. Its entries are
// facts that never change (an identifier and its text never move), so it is
// read without the name table's lock; a miss only sends the name to the table.
// Lookups are inline: the tokenizer makes one per tag and parameter.
//
// Each name has a set of four entries, the one used last first: names that
// fall into one set, or two spellings of one name ("href", "HREF"), all stay.
class TNameCache {
public:
    // The identifier of the Length bytes at Buffer, or -1 when the cache does
    // not know them. Available: bytes that may be read from Buffer (at least
    // Length).
    int Find(const char* Buffer, size_t Length, size_t Available) const {
        const TKey Key = KeyOf(Buffer, Length, Available);
        const TEntry* Set = &FEntries[Key.Set * Ways];
        for (size_t Way = 0; Way < Ways; ++Way) {
            const TEntry& E = Set[Way];
            if (E.First == Key.First && E.Last == Key.Last && E.Length == Length &&
                (Length <= 16 ||
                 platform::AsciiSameText(*E.Name, std::string_view(Buffer, Length))))
                return E.Ident;
        }
        return -1;
    }

    // Remembers the bytes at Buffer as a spelling of the interned name.
    void Store(const char* Buffer, size_t Length, size_t Available, const std::string* Interned,
               int Ident) {
        if (Length >= NoLength)
            return;
        const TKey Key = KeyOf(Buffer, Length, Available);
        TEntry* Set = &FEntries[Key.Set * Ways];
        std::copy_backward(Set, Set + Ways - 1, Set + Ways);
        Set[0] = TEntry{Key.First, Key.Last, static_cast<uint32_t>(Length), Ident, Interned};
    }

private:
    // A name's first and last 8 bytes (overlapping for shorter names;
    // zero-filled) and its set.
    struct TKey {
        uint64_t First;
        uint64_t Last;
        size_t Set;
    };

    static constexpr size_t Ways = 4;
    static constexpr int SetBits = 8;
    // The length of an empty entry, which no name has (longer names are not
    // cached).
    static constexpr uint32_t NoLength = std::numeric_limits<uint32_t>::max();

    struct alignas(32) TEntry {
        uint64_t First = 0;
        uint64_t Last = 0;
        uint32_t Length = NoLength;
        int Ident = -1;
        const std::string* Name = nullptr;
    };

    // The ASCII case bit set in every byte: letters of either case fold
    // together (so do a few other bytes, which only costs a miss).
    static constexpr uint64_t CaseBits = 0x2020202020202020ull;

    static TKey KeyOf(const char* Buffer, size_t Length, size_t Available) {
        // The length is left out of the hash: names of equal bytes but
        // another length (zero bytes at their end) only share a set.
        TKey Key{Word(Buffer, Length, Available), 0, 0};
        uint64_t H = (Key.First | CaseBits) * 0x9E3779B97F4A7C15ull;
        if (Length > 8) {
            Key.Last = Word(Buffer + Length - 8, 8, Available - (Length - 8));
            H ^= (Key.Last | CaseBits) * 0xC2B2AE3D27D4EB4Full;
        }
        Key.Set = static_cast<size_t>(H >> (64 - SetBits));
        return Key;
    }

    // 8 bytes from Buffer of which the first Length count; one load when the
    // text has 8 bytes there.
    static uint64_t Word(const char* Buffer, size_t Length, size_t Available) {
        uint64_t W = 0;
        if (Available >= 8) {
            std::memcpy(&W, Buffer, 8);
            if (Length < 8)
                W &= (uint64_t{1} << (Length * 8)) - 1;
        } else {
            for (size_t I = 0; I < std::min<size_t>(Length, 8); ++I)
                W |= uint64_t{static_cast<unsigned char>(Buffer[I])} << (I * 8);
        }
        return W;
    }

    // A set fills two cache lines.
    alignas(64) std::array<TEntry, (size_t{1} << SetBits) * Ways> FEntries{};
};
