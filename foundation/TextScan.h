#pragma once

#include "platform/ByteText.h"

#include <string_view>

// Small bounded reading helpers over std::string_view for the parsers of
// outside input (addresses above all): each looks only inside the view it is
// given, so no input, however short or odd, makes a caller read past its
// end. Case is ignored for ASCII letters only (platform/ByteText.h).

// `S` begins with `Prefix`, ignoring ASCII case.
inline bool AsciiStartsText(std::string_view S, std::string_view Prefix) {
    return S.size() >= Prefix.size() && platform::AsciiSameText(S.substr(0, Prefix.size()), Prefix);
}

// The text before the first `Separator`; all of `S` when there is none.
std::string_view TextBefore(std::string_view S, std::string_view Separator);

// The text after the first `Separator`; empty when there is none.
std::string_view TextAfter(std::string_view S, std::string_view Separator);
