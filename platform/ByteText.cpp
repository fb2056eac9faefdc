/*
 * ASCII-only case folding of whole strings, and a search that folds both sides while comparing, so
 * it copies neither.
 */
#include "platform/ByteText.h"

#include <algorithm>

namespace platform {

std::string AsciiUpperCase(std::string_view S) {
    std::string Result(S);
    std::transform(Result.begin(), Result.end(), Result.begin(), AsciiUpper);
    return Result;
}

std::string AsciiLowerCase(std::string_view S) {
    std::string Result(S);
    std::transform(Result.begin(), Result.end(), Result.begin(), AsciiLower);
    return Result;
}

std::size_t AsciiFindText(std::string_view S, std::string_view Needle, std::size_t From) {
    // A From equal to the size passes: an empty Needle is found there, so searching "abc" for ""
    // from 3 gives 3, while 4 gives npos.
    if (From > S.size()) {
        return std::string_view::npos;
    }
    const auto It =
        std::search(S.begin() + static_cast<std::ptrdiff_t>(From), S.end(), Needle.begin(),
                    Needle.end(), [](char X, char Y) { return AsciiUpper(X) == AsciiUpper(Y); });
    return It == S.end() && !Needle.empty() ? std::string_view::npos
                                            : static_cast<std::size_t>(It - S.begin());
}

} // namespace platform
