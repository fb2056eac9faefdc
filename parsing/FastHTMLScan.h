#pragma once

#include "foundation/AsciiCase.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

// Bounded reading steps of the page tokenizer. Each one starts at a 0-based
// position of Text and returns the position it stops at; when it runs off the
// end of Text it returns Text.size(). A caller that must stay inside a range
// passes Text cut to that range: positions stay those of the whole page.
namespace fasthtml {

// A set of byte values, tested with one table lookup.
class TCharSet {
public:
    constexpr TCharSet() : FBits{} {}
    constexpr TCharSet(std::string_view Chars) : FBits{} {
        for (char C : Chars)
            FBits[static_cast<unsigned char>(C)] = true;
    }
    constexpr TCharSet& AddRange(unsigned char First, unsigned char Last) {
        for (unsigned C = First; C <= Last; ++C)
            FBits[C] = true;
        return *this;
    }
    constexpr TCharSet& Add(const TCharSet& Other) {
        for (size_t C = 0; C < FBits.size(); ++C)
            FBits[C] = FBits[C] || Other.FBits[C];
        return *this;
    }
    constexpr bool Has(char C) const { return FBits[static_cast<unsigned char>(C)]; }

private:
    std::array<bool, 256> FBits;
};

// Control characters and the blank: everything the tokenizer treats as space.
inline constexpr bool IsSpace(char C) {
    return static_cast<unsigned char>(C) <= 32;
}

inline int64_t TextEnd(std::string_view Text) {
    return static_cast<int64_t>(Text.size());
}

// First position at or after P whose character is not a space.
inline int64_t SkipSpaces(std::string_view Text, int64_t P) {
    const int64_t End = TextEnd(Text);
    while (P < End && IsSpace(Text[P]))
        ++P;
    return P < End ? P : End;
}

// First position at or after P holding C.
inline int64_t FindChar(std::string_view Text, int64_t P, char C) {
    const int64_t End = TextEnd(Text);
    if (P >= End)
        return End;
    const void* Found = std::memchr(Text.data() + P, C, static_cast<size_t>(End - P));
    return Found != nullptr ? static_cast<const char*>(Found) - Text.data() : End;
}

// First position at or after P holding a character of Set.
inline int64_t FindCharInSet(std::string_view Text, int64_t P, const TCharSet& Set) {
    const int64_t End = TextEnd(Text);
    while (P < End && !Set.Has(Text[P]))
        ++P;
    return P < End ? P : End;
}

inline constexpr TCharSet TagNameEnds = TCharSet("/>").AddRange(0, 32);
inline constexpr TCharSet ParamNameEnds = TCharSet("=>").AddRange(0, 32);
inline constexpr TCharSet UnquotedValueEnds = TCharSet(">").AddRange(0, 32);

// End of a tag name: a space, "/" or ">".
inline int64_t ReadTagName(std::string_view Text, int64_t P) {
    return FindCharInSet(Text, P, TagNameEnds);
}

// End of a parameter name: a space, "=" or ">".
inline int64_t ReadParamName(std::string_view Text, int64_t P) {
    return FindCharInSet(Text, P, ParamNameEnds);
}

// End of an unquoted value: a space or ">".
inline int64_t ReadUnquotedValue(std::string_view Text, int64_t P) {
    return FindCharInSet(Text, P, UnquotedValueEnds);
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
