#pragma once

#include <string>
#include <string_view>

namespace platform {

// Helpers over byte text for every library: which bytes count as blank, the
// trims that drop them, and letter case folding. Case is folded for the ASCII
// letters only: bytes outside a-z / A-Z are never changed, whatever the
// locale, so UTF-8 sequences pass through intact.

// A blank or control byte: code 32 or less (space, tab, CR, LF, NUL, ...).
inline constexpr bool IsBlankOrControl(char C) {
    return static_cast<unsigned char>(C) <= 32;
}

// A space or a tab: the blanks of header lines and INI lines.
inline constexpr bool IsSpaceOrTab(char C) {
    return C == ' ' || C == '\t';
}

// S without the bytes for which Drop holds at either end.
template <class Predicate> std::string_view TrimWhere(std::string_view S, Predicate Drop) {
    while (!S.empty() && Drop(S.front()))
        S.remove_prefix(1);
    while (!S.empty() && Drop(S.back()))
        S.remove_suffix(1);
    return S;
}

// S without its blank and control bytes at either end.
inline std::string_view TrimBlankOrControl(std::string_view S) {
    return TrimWhere(S, IsBlankOrControl);
}

// S without its spaces and tabs at either end.
inline std::string_view TrimSpaceOrTab(std::string_view S) {
    return TrimWhere(S, IsSpaceOrTab);
}

inline constexpr char AsciiUpper(char C) {
    return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C;
}

inline constexpr char AsciiLower(char C) {
    return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

std::string AsciiUpperCase(std::string_view S);
std::string AsciiLowerCase(std::string_view S);

// True when A and B have the same length and are equal ignoring ASCII case.
// Inline: names and schemes are compared this way in the parsers' hot loops.
inline bool AsciiSameText(std::string_view A, std::string_view B) {
    if (A.size() != B.size())
        return false;
    for (std::size_t I = 0; I < A.size(); ++I)
        if (A[I] != B[I] && AsciiUpper(A[I]) != AsciiUpper(B[I]))
            return false;
    return true;
}

// 0-based position of the first occurrence of Needle in S at or after From,
// ignoring ASCII case; std::string::npos when there is none.
std::size_t AsciiFindText(std::string_view S, std::string_view Needle, std::size_t From = 0);

} // namespace platform
