/*
 * Converts the kernel's usage counters for this process into seconds and kilobytes.
 */
#include "bench/copy/ResourceUsage.h"

#include <sys/resource.h>

TResourceUsage ProcessResourceUsage() {
    rusage Usage{};
    // RUSAGE_SELF sums all threads of the process, leaving out child processes.
    getrusage(RUSAGE_SELF, &Usage);
    auto Seconds = [](const timeval& Time) {
        return static_cast<double>(Time.tv_sec) + static_cast<double>(Time.tv_usec) / 1e6;
    };
    TResourceUsage Result;
    Result.UserSeconds = Seconds(Usage.ru_utime);
    Result.SystemSeconds = Seconds(Usage.ru_stime);
    Result.PeakKiB = Usage.ru_maxrss; // kilobytes on Linux
    return Result;
}
