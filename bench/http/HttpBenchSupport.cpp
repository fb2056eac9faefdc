/*
 * Measures what an iteration costs from the system's CPU clocks and a steady wall clock: a Meter
 * notes its starting point, later reads give the distance from it, and Totals adds those up.
 */
#include "bench/http/HttpBenchSupport.h"

#include <ctime>

namespace httpbench {

namespace {

double CpuSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

} // namespace

double ThreadCpuSeconds() {
    return CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

double ProcessCpuSeconds() {
    return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

Meter::Meter() : FWall(std::chrono::steady_clock::now()), FCpu(ThreadCpuSeconds()) {}

double Meter::WallSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - FWall).count();
}

// Only meaningful on the thread that built the Meter, as FCpu came from that thread's clock.
double Meter::CpuSeconds() const {
    return ThreadCpuSeconds() - FCpu;
}

void Totals::Add(const Meter& meter, int files) {
    FWall += meter.WallSeconds();
    FCpu += meter.CpuSeconds();
    FFiles += files;
}

void Totals::Report(benchmark::State& state) const {
    // Keeps the division below from dividing by zero.
    if (FFiles == 0) {
        return;
    }
    state.counters["files/s"] =
        benchmark::Counter(static_cast<double>(FFiles), benchmark::Counter::kIsRate);
    state.counters["cpu_us/file"] = FCpu * 1e6 / FFiles;
}

} // namespace httpbench
