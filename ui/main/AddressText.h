#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The longest text taken as an address from a drop or the clipboard.
inline constexpr std::size_t MaxOfferedAddressLength = 2048;

// The address in text dropped on the window or copied to the clipboard:
// one line (surrounding blanks and one line end are dropped), no control
// characters, at most MaxOfferedAddressLength long, beginning "http://",
// "https://" or "www." (in any case). It is kept whole, scheme included.
// Nothing for any other text.
std::optional<std::string> OfferedAddress(std::string_view Text);

// The address of a drop: the dropped address list is read first and must
// hold exactly one address; without a list, the dropped text.
std::optional<std::string> DroppedAddress(const std::vector<std::string>& URLs,
                                          std::string_view Text);
