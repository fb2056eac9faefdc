#include "foundation/TextScan.h"

#include <algorithm>

std::string AsciiLowerCase(std::string_view s) {
    std::string result(s);
    std::transform(result.begin(), result.end(), result.begin(), AsciiLower);
    return result;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

bool StartsTextAscii(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && SameTextAscii(s.substr(0, prefix.size()), prefix);
}

std::string_view TextBefore(std::string_view s, std::string_view separator) {
    return s.substr(0, s.find(separator));
}

std::string_view TextAfter(std::string_view s, std::string_view separator) {
    const size_t at = s.find(separator);
    return at == std::string_view::npos ? std::string_view() : s.substr(at + separator.size());
}
