#include "foundation/AddressPasswords.h"

namespace {

bool EndsUser(char C) {
    return C == '/' || C == '?' || C == '#' || C == '@' || C == '\\' ||
           static_cast<unsigned char>(C) <= 32;
}

} // namespace

std::string WithoutAddressPasswords(std::string_view Text) {
    std::string Out;
    std::size_t Copied = 0;
    for (std::size_t At = Text.find('@'); At != std::string_view::npos;
         At = Text.find('@', At + 1)) {
        std::size_t Start = At;
        while (Start > Copied && !EndsUser(Text[Start - 1]))
            --Start;
        const std::size_t Colon = Text.substr(Start, At - Start).find(':');
        if (Colon == std::string_view::npos || Start + Colon + 1 == At)
            continue;
        Out.append(Text.substr(Copied, Start + Colon + 1 - Copied));
        Out.append(SecretMask);
        Copied = At;
    }
    Out.append(Text.substr(Copied));
    return Out;
}
