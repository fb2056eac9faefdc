#pragma once

#include "tests/support/HttpTestServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

// Figures shared by the HTTP benchmarks: what one run cost.
namespace httpbench {

// CPU seconds of the calling thread, and of the whole process.
double ThreadCpuSeconds();
double ProcessCpuSeconds();

// Wall time and CPU time of the calling thread from its construction on.
class Meter {
public:
    Meter();
    double WallSeconds() const;
    double CpuSeconds() const;

private:
    std::chrono::steady_clock::time_point FWall;
    double FCpu;
};

// The files and times of every iteration of one benchmark run.
class Totals {
public:
    void Add(const Meter& meter, int files);
    // Sets the counters files/s and cpu_us/file.
    void Report(benchmark::State& state) const;

private:
    double FWall = 0;
    double FCpu = 0;
    int FFiles = 0;
};

} // namespace httpbench
