#pragma once

#include "foundation/ScramblePassword.h"

#include <string>

namespace testsupport {

// A password in the older decimal form, as earlier versions stored it.
inline std::string OlderPasswordForm(const std::string& password) {
    std::string stored;
    for (const char c : MixPasswordBytes(password)) {
        stored += std::to_string(static_cast<unsigned char>(c)) + "#";
    }
    return stored;
}

} // namespace testsupport
