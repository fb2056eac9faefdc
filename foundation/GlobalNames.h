#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// Fixed name tables that several parts of the program share.

// A site's own data files inside its data folder "Siteloom/".
extern const std::array<std::string_view, 12> SiteDataFileNames;

// The stored names of the five site actions: full download, update,
// continue, none, continue update.
extern const std::array<std::string_view, 5> SiteActionNames;

// The names of the same five actions in the "Action=" line of a run log.
extern const std::array<std::string_view, 5> SiteActionLogNames;

// The dial-protection levels 0 to 4.
extern const std::array<std::string_view, 5> DialProtectionNames;

// The level whose name in DialProtectionNames equals Name exactly (case
// matters); nothing for any other text.
std::optional<int32_t> DialProtectionLevel(std::string_view Name);

// The name of a level; nothing for a level outside 0 to 4.
std::optional<std::string_view> DialProtectionName(int32_t Level);
