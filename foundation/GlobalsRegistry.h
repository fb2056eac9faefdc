#pragma once

// The older per-user key "\Software\Brackwater\Siteloom\" (platform/Registry.h)
// with the first 20 options: integers and booleans as numbers, texts as they
// are, the proxy password in the protected form, the dial-protection level by
// its name.

inline constexpr const char* kOptionsRegistryKey = "\\Software\\Brackwater\\Siteloom\\";

// Reads the 20 values when the key exists. A missing text value reads as
// empty; an integer or boolean that is missing or no number, or a damaged
// password, keeps its option's value without stopping the values after it;
// those values are named in one log line, and nothing is shown to the user.
// The dial-up check runs right after UseDialup.
void LoadGlobalsFromRegistry();

// Writes the 20 values into the key, creating it when missing; nothing when it
// cannot be opened. A password that cannot be protected is left out, never
// written in the clear; failures are logged.
void SaveGlobalsToRegistry();
