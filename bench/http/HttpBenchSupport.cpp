#include "bench/http/HttpBenchSupport.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

namespace httpbench {

namespace {

double CpuSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Files per second of every repetition, by case name.
std::map<std::string, std::vector<double>>& Rates() {
    static std::map<std::string, std::vector<double>> rates;
    return rates;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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

double Meter::CpuSeconds() const {
    return ThreadCpuSeconds() - FCpu;
}

void Totals::Add(const Meter& meter, int files) {
    FWall += meter.WallSeconds();
    FCpu += meter.CpuSeconds();
    FFiles += files;
}

void Totals::Report(benchmark::State& state, const std::string& name) const {
    if (FFiles == 0) {
        return;
    }
    state.counters["files/s"] =
        benchmark::Counter(static_cast<double>(FFiles), benchmark::Counter::kIsRate);
    state.counters["cpu_us/file"] = FCpu * 1e6 / FFiles;
    if (FWall > 0) {
        Rates()[name].push_back(FFiles / FWall);
    }
}

void PrintRatios(const std::vector<std::string>& subjects, const std::string& peer) {
    bool header = false;
    for (const auto& [name, rates] : Rates()) {
        const auto slash = name.find('/');
        const std::string subject = name.substr(0, slash);
        if (slash == std::string::npos ||
            std::find(subjects.begin(), subjects.end(), subject) == subjects.end()) {
            continue;
        }
        const auto found = Rates().find(peer + name.substr(slash));
        if (found == Rates().end()) {
            continue;
        }
        if (!header) {
            std::printf("\n%-44s %12s %12s %8s\n", "case (median of the repetitions)", "files/s",
                        (peer + " f/s").c_str(), "ratio");
            header = true;
        }
        const double mine = Median(rates);
        const double theirs = Median(found->second);
        std::printf("%-44s %12.0f %12.0f %8.2f\n", name.c_str(), mine, theirs, mine / theirs);
    }
}

} // namespace httpbench
