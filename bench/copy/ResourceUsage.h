#pragma once

#include <cstdint>

// What the process has used so far, from getrusage.
struct TResourceUsage {
    double UserSeconds = 0;
    double SystemSeconds = 0;
    // Peak resident memory in kilobytes.
    std::int64_t PeakKiB = 0;

    double CpuSeconds() const { return UserSeconds + SystemSeconds; }
};

TResourceUsage ProcessResourceUsage();
