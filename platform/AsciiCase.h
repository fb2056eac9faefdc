#pragma once

#include <string>
#include <string_view>

namespace platform {

// Case folding of ASCII letters only: key and section names compare the way
// the Windows stores did for the names this program uses, and other bytes
// (UTF-8 sequences) are compared exactly.
inline char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

inline bool SameTextAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace platform
