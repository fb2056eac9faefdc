#include "parsing/NameCache.h"

#include "foundation/AsciiCase.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// 8 bytes from Buffer of which the first Length count; one load when the text
// has 8 bytes there.
uint64_t Word(const char* Buffer, size_t Length, size_t Available) {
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

// The ASCII case bit set in every byte: letters of either case fold together
// (so do a few other bytes, which only costs a cache miss).
constexpr uint64_t CaseBits = 0x2020202020202020ull;

} // namespace

TNameCache::TKey TNameCache::KeyOf(const char* Buffer, size_t Length, size_t Available) {
    TKey Key;
    Key.Length = Length;
    Key.First = Word(Buffer, Length, Available);
    if (Length > 8)
        Key.Last = Word(Buffer + Length - 8, 8, Available - (Length - 8));
    uint64_t H = (Key.First | CaseBits) * 0x9E3779B97F4A7C15ull;
    H ^= (Key.Last | CaseBits) * 0xC2B2AE3D27D4EB4Full;
    H ^= Length * 0x165667B19E3779F9ull;
    Key.Slot = static_cast<size_t>(H >> 32) & (Size - 1);
    return Key;
}

int TNameCache::Find(const TKey& Key, const char* Buffer) const {
    const TEntry& E = FEntries[Key.Slot];
    if (E.Name == nullptr || E.Length != Key.Length)
        return -1;
    // The same spelling as last time: its first and last 8 bytes cover a name
    // of up to 16 bytes.
    if (E.First == Key.First && E.Last == Key.Last && Key.Length <= 16)
        return E.Ident;
    return AsciiSameText(*E.Name, std::string_view(Buffer, Key.Length)) ? E.Ident : -1;
}

void TNameCache::Store(const TKey& Key, const std::string* Interned, int Ident) {
    FEntries[Key.Slot] = TEntry{Key.First, Key.Last, Key.Length, Interned, Ident};
}
