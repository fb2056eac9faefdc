#pragma once

#include "platform/ByteText.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Bounded reading steps of the page tokenizer. Each one starts at a 0-based
// position of Text and returns the position it stops at; when it runs off the
// end of Text it returns Text.size(). A caller that must stay inside a range
// passes Text cut to that range: positions stay those of the whole page.
namespace fasthtml {

// A set of byte values, tested with one table lookup. A set of at most
// MaxListed bytes besides the tokenizer's spaces (every byte up to 32) also
// keeps them in a list, so that a scan can test 16 bytes at a time.
class TCharSet {
public:
    static constexpr int MaxListed = 8;

    constexpr TCharSet() : FBits{}, FList{} {}
    constexpr TCharSet(std::string_view Chars) : FBits{}, FList{} {
        for (char C : Chars)
            AddChar(static_cast<unsigned char>(C));
    }
    constexpr TCharSet& AddRange(unsigned char First, unsigned char Last) {
        if (First == 0 && Last >= SpaceLimit) {
            for (unsigned C = 0; C <= SpaceLimit; ++C)
                FBits[C] = true;
            FSpaces = true;
            First = SpaceLimit;
        }
        for (unsigned C = First; C <= Last; ++C)
            AddChar(static_cast<unsigned char>(C));
        return *this;
    }
    constexpr TCharSet& Add(const TCharSet& Other) {
        if (Other.FSpaces)
            AddRange(0, SpaceLimit);
        if (Other.Listed()) {
            for (int I = 0; I < Other.FCount; ++I)
                AddChar(Other.FList[static_cast<size_t>(I)]);
            return *this;
        }
        for (unsigned C = 0; C < FBits.size(); ++C)
            if (Other.FBits[C])
                AddChar(static_cast<unsigned char>(C));
        return *this;
    }
    constexpr bool Has(char C) const { return FBits[static_cast<unsigned char>(C)]; }

    // Whether the set is its list plus, with Spaces(), every byte up to 32.
    constexpr bool Listed() const { return FCount <= MaxListed; }
    constexpr int ListedCount() const { return FCount; }
    constexpr unsigned char ListedChar(int I) const { return FList[static_cast<size_t>(I)]; }
    constexpr bool Spaces() const { return FSpaces; }

private:
    static constexpr unsigned SpaceLimit = 32;

    constexpr void AddChar(unsigned char C) {
        if (FBits[C])
            return;
        FBits[C] = true;
        if (FCount < MaxListed)
            FList[static_cast<size_t>(FCount)] = C;
        if (FCount <= MaxListed)
            ++FCount;
    }

    std::array<bool, 256> FBits;
    std::array<unsigned char, MaxListed> FList;
    int FCount = 0;
    bool FSpaces = false;
};

inline int64_t TextEnd(std::string_view Text) {
    return static_cast<int64_t>(Text.size());
}

// The reading steps on pointers into the text: each returns the first
// pointer from P on (P itself included) that stops it, or End. The
// tokenizer's inner loops use them directly; the position forms below wrap
// them.
namespace raw {

// The first character from P on that is not a space.
inline const char* SkipSpaces(const char* P, const char* End) {
    while (P < End && platform::IsBlankOrControl(*P))
        ++P;
    return P;
}

// The first C from P on.
inline const char* FindChar(const char* P, const char* End, char C) {
#if defined(__SSE2__)
    // Most stops (a closing quote, the next "<" of markup) lie a few dozen
    // bytes ahead: tested here without a call; farther ones go to memchr.
    const __m128i Wanted = _mm_set1_epi8(C);
    for (int Step = 0; Step < 4 && End - P >= 16; ++Step, P += 16) {
        const __m128i Block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
        const auto Mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(Block, Wanted)));
        if (Mask != 0)
            return P + __builtin_ctz(Mask);
    }
#endif
    if (P >= End)
        return End;
    const void* Found = std::memchr(P, C, static_cast<size_t>(End - P));
    return Found != nullptr ? static_cast<const char*>(Found) : End;
}

// The first character of Set from P on.
inline const char* FindCharInSet(const char* P, const char* End, const TCharSet& Set) {
    while (P < End && !Set.Has(*P))
        ++P;
    return P;
}

namespace detail {

// Whether C is in Set, a listed set: by comparisons, without the table, whose
// lines the stream of text and records keeps pushing out of the cache.
template <const TCharSet& Set> [[gnu::always_inline]] inline bool InListed(char C) {
    const auto U = static_cast<unsigned char>(C);
    bool In = Set.Spaces() && platform::IsBlankOrControl(C);
    for (int I = 0; I < Set.ListedCount(); ++I)
        In = In || U == Set.ListedChar(I);
    return In;
}

#if defined(__SSE2__)
// Moves P over 16 bytes at a time while none of them is in Set (a listed
// set): to the first byte of Set in the first block holding one, else to
// where fewer than 16 bytes remain.
template <const TCharSet& Set>
[[gnu::always_inline]] inline const char* SkipBlocksOutside(const char* P, const char* End) {
    constexpr int Count = Set.ListedCount();
    __m128i Chars[Count > 0 ? Count : 1];
    for (int I = 0; I < Count; ++I)
        Chars[I] = _mm_set1_epi8(static_cast<char>(Set.ListedChar(I)));
    // Unsigned "at most 32" as a signed comparison of the bytes moved by 0x80.
    const __m128i Flip = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i Limit = _mm_set1_epi8(static_cast<char>(33 ^ 0x80));
    for (; End - P >= 16; P += 16) {
        const __m128i Block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
        __m128i Hits = _mm_setzero_si128();
        if constexpr (Set.Spaces())
            Hits = _mm_cmplt_epi8(_mm_xor_si128(Block, Flip), Limit);
        for (int I = 0; I < Count; ++I)
            Hits = _mm_or_si128(Hits, _mm_cmpeq_epi8(Block, Chars[I]));
        const auto Mask = static_cast<unsigned>(_mm_movemask_epi8(Hits));
        if (Mask != 0)
            return P + __builtin_ctz(Mask);
    }
    return P;
}
#endif

} // namespace detail

// FindCharInSet for a set fixed at compile time. A listed set is tested by
// comparisons, 16 bytes at a time after the first byte (often a stop
// already).
template <const TCharSet& Set>
[[gnu::always_inline]] inline const char* FindInSet(const char* P, const char* End) {
    if constexpr (Set.Listed()) {
        if (P < End && detail::InListed<Set>(*P))
            return P;
#if defined(__SSE2__)
        P = detail::SkipBlocksOutside<Set>(P, End);
#endif
        while (P < End && !detail::InListed<Set>(*P))
            ++P;
        return P;
    } else {
        return FindCharInSet(P, End, Set);
    }
}

} // namespace raw

// The position forms: from the 0-based position P of Text (at most its
// size), the position where the step stops.
template <typename TStep> int64_t StepAt(std::string_view Text, int64_t P, TStep Step) {
    if (P >= TextEnd(Text))
        return TextEnd(Text);
    return Step(Text.data() + P, Text.data() + Text.size()) - Text.data();
}

// First position at or after P whose character is not a space.
inline int64_t SkipSpaces(std::string_view Text, int64_t P) {
    return StepAt(Text, P, [](const char* Q, const char* E) { return raw::SkipSpaces(Q, E); });
}

// First position at or after P holding C.
inline int64_t FindChar(std::string_view Text, int64_t P, char C) {
    return StepAt(Text, P, [C](const char* Q, const char* E) { return raw::FindChar(Q, E, C); });
}

// First position at or after P holding a character of Set.
inline int64_t FindCharInSet(std::string_view Text, int64_t P, const TCharSet& Set) {
    return StepAt(Text, P,
                  [&Set](const char* Q, const char* E) { return raw::FindCharInSet(Q, E, Set); });
}

template <const TCharSet& Set> int64_t FindInSet(std::string_view Text, int64_t P) {
    return StepAt(Text, P, [](const char* Q, const char* E) { return raw::FindInSet<Set>(Q, E); });
}

inline constexpr TCharSet TagNameEnds = TCharSet("/>").AddRange(0, 32);
inline constexpr TCharSet ParamNameEnds = TCharSet("=>").AddRange(0, 32);
inline constexpr TCharSet UnquotedValueEnds = TCharSet(">").AddRange(0, 32);

// End of a tag name: a space, "/" or ">".
inline int64_t ReadTagName(std::string_view Text, int64_t P) {
    return FindInSet<TagNameEnds>(Text, P);
}

// End of a parameter name: a space, "=" or ">".
inline int64_t ReadParamName(std::string_view Text, int64_t P) {
    return FindInSet<ParamNameEnds>(Text, P);
}

// End of an unquoted value: a space or ">".
inline int64_t ReadUnquotedValue(std::string_view Text, int64_t P) {
    return FindInSet<UnquotedValueEnds>(Text, P);
}

// The position after the first ">" at or after P.
inline int64_t SkipToTagEnd(std::string_view Text, int64_t P) {
    const int64_t Q = FindChar(Text, P, '>');
    return Q < TextEnd(Text) ? Q + 1 : Q;
}

// First occurrence of Quote at or after P that does not directly follow a
// backslash. Callers start P after the character that opened the string.
inline int64_t FindUnescaped(std::string_view Text, int64_t P, char Quote) {
    const int64_t End = TextEnd(Text);
    for (;;) {
        P = FindChar(Text, P, Quote);
        if (P >= End || P == 0 || Text[P - 1] != '\\')
            return P;
        ++P;
    }
}

} // namespace fasthtml
