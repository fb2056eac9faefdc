/*
 * Cuts a view at its first separator without copying.
 */
#include "foundation/TextScan.h"

#include "platform/ByteText.h"

std::string_view TextBefore(std::string_view S, std::string_view Separator) {
    // With no separator, find gives npos and substr takes everything.
    return S.substr(0, S.find(Separator));
}

std::string_view TextAfter(std::string_view S, std::string_view Separator) {
    const size_t at = S.find(Separator);
    return at == std::string_view::npos ? std::string_view() : S.substr(at + Separator.size());
}
