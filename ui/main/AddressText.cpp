/*
 * Decides whether dropped or copied text counts as an address. DroppedAddress settles on one
 * candidate string and OfferedAddress trims and tests it, so list entries and plain text obey the
 * same rules.
 */
#include "ui/main/AddressText.h"

#include "foundation/TextScan.h"

std::optional<std::string> OfferedAddress(std::string_view Text) {
    const auto Blank = [](char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; };
    while (!Text.empty() && Blank(Text.front()))
        Text.remove_prefix(1);
    while (!Text.empty() && Blank(Text.back()))
        Text.remove_suffix(1);
    // The length is taken after trimming, so blanks around an address do not count towards the
    // limit.
    if (Text.empty() || Text.size() > MaxOfferedAddressLength)
        return std::nullopt;
    for (const char C : Text) {
        const auto Byte = static_cast<unsigned char>(C);
        if (Byte < 0x20 || Byte == 0x7f || C == ' ')
            return std::nullopt;
    }
    for (std::string_view Prefix : {"http://", "https://", "www."})
        if (Text.size() > Prefix.size() && AsciiStartsText(Text, Prefix))
            return std::string(Text);
    return std::nullopt;
}

std::optional<std::string> DroppedAddress(const std::vector<std::string>& URLs,
                                          std::string_view Text) {
    if (!URLs.empty()) {
        if (URLs.size() != 1)
            return std::nullopt;
        return OfferedAddress(URLs.front());
    }
    return OfferedAddress(Text);
}
