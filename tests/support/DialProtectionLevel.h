#pragma once

#include "foundation/GlobalOptions.h"

#include <cstdint>

namespace testsupport {

// Sets the global dial-protection level for one scope.
class TDialProtectionLevel {
public:
    explicit TDialProtectionLevel(int32_t Level) : FSaved(DialProtection.load()) {
        DialProtection = Level;
    }
    ~TDialProtectionLevel() { DialProtection = FSaved; }
    TDialProtectionLevel(const TDialProtectionLevel&) = delete;
    TDialProtectionLevel& operator=(const TDialProtectionLevel&) = delete;

private:
    int32_t FSaved;
};

} // namespace testsupport
