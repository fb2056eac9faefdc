#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace platform {

// The protection key cannot be created or read, or encryption failed.
class ProtectedDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Secrets protected for the current user, in place of the Windows data
// protection: AES-256-GCM under a random 256-bit key that is made on first use
// and kept in $XDG_CONFIG_HOME/Brackwater/ProtectedData.key (mode 0600). Only
// someone who can read that file can turn a protected value back, as only the
// same Windows account could; the key is never written anywhere else.
//
// The stored text is kProtectedMark followed by the base64 of a fresh 96-bit
// nonce, the cipher text and the 128-bit tag. The mark holds letters and ":",
// which the older decimal password form (digits and "#" only) never does.

inline constexpr const char* kProtectedMark = "protected:v1:";

// Whether a stored text is in the protected form (begins with the mark).
bool IsProtectedForm(const std::string& stored);

// The stored text of plain (any bytes). Throws ProtectedDataError when the key
// cannot be created or read.
std::string Protect(const std::string& plain);

// The plain bytes of a stored text; nothing when it is not in the protected
// form, is damaged or tampered with, or was protected under another key (or
// no key exists).
std::optional<std::string> Unprotect(const std::string& stored);

// The key file's name; empty when no home folder is known.
std::string ProtectionKeyFileName();

} // namespace platform
