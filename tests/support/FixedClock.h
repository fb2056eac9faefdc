#pragma once

#include "foundation/DateTime.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace testsupport {

// Fixes "now" (foundation's Now) for one test and puts the system clock back
// afterwards; Set moves it on.
class FixedClock {
public:
    explicit FixedClock(TDateTime Value) { Set(Value); }
    ~FixedClock() { SetNowFunction(nullptr); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    void Set(TDateTime Value) {
        SetNowFunction([Value] { return Value; });
    }
};

// Sets TZ for one test and restores it afterwards.
class ZoneSetting {
public:
    explicit ZoneSetting(const char* Zone) {
        if (const char* Old = std::getenv("TZ")) {
            FOld = Old;
        }
        setenv("TZ", Zone, 1);
        tzset();
    }
    ~ZoneSetting() {
        if (FOld) {
            setenv("TZ", FOld->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    ZoneSetting(const ZoneSetting&) = delete;
    ZoneSetting& operator=(const ZoneSetting&) = delete;

private:
    std::optional<std::string> FOld;
};

} // namespace testsupport
