#pragma once

#include <string>
#include <string_view>

// Small bounded reading helpers over std::string_view for the parsers of
// outside input (addresses above all): every one of them looks only inside
// the view it is given, so no input, however short or odd, makes a caller
// read past its end. Case rules are ASCII only.

inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
inline char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string AsciiLowerCase(std::string_view s);

// Equal ignoring the case of ASCII letters.
bool SameTextAscii(std::string_view a, std::string_view b);

// `s` begins with `prefix`, ignoring the case of ASCII letters.
bool StartsTextAscii(std::string_view s, std::string_view prefix);

// The text before the first `separator`; all of `s` when there is none.
std::string_view TextBefore(std::string_view s, std::string_view separator);

// The text after the first `separator`; empty when there is none.
std::string_view TextAfter(std::string_view s, std::string_view separator);

// The character at `index`, or 0 when `index` lies outside `s`.
inline char CharAt(std::string_view s, size_t index) { return index < s.size() ? s[index] : '\0'; }
