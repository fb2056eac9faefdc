#pragma once

#include <string>
#include <string_view>

// What a masked secret reads as wherever the program writes text about a
// site.
inline constexpr std::string_view SecretMask = "*****";

// Text with the password of every address that carries one
// ("http://user:password@host/") masked. The user part runs back from the
// "@" to the nearest character that cannot stand in it.
std::string WithoutAddressPasswords(std::string_view Text);
