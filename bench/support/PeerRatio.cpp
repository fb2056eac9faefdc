/*
 * Runs the selected benchmarks with the usual console output, then prints how our times compare
 * with a peer's. While the runs are reported, the reporter files their times under function name
 * and the rest of the run name. Once all are done, it looks up both sides of each case under the
 * same rest and divides one typical time by the other. The times are in each benchmark's own unit,
 * so the two of a pair must use the same one.
 */
#include "bench/support/PeerRatio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

namespace {

struct TTimes {
    double Real = 0;
    double Cpu = 0;
};

// The console output as usual, and each run's times kept by function name
// and the rest of its name (arguments, repetitions, ...).
class TPeerReporter : public benchmark::ConsoleReporter {
public:
    explicit TPeerReporter(const std::vector<TPeerCase>& Peers) : FPeers(Peers) {}

    void ReportRuns(const std::vector<Run>& Runs) override {
        ConsoleReporter::ReportRuns(Runs);
        for (const Run& R : Runs) {
            // A failed run has no usable times, so it adds nothing to the comparison.
            if (R.error_occurred) {
                continue;
            }
            // The peers' runs pair up by everything but the function name.
            const std::string Name = R.run_name.str();
            // "BM_LoadFileList/100000" leaves "/100000", and a benchmark without arguments leaves
            // an empty text. The name of an aggregate is not part of run_name, so a median lands
            // in the same entry as its repetitions.
            const std::string Rest = Name.substr(R.run_name.function_name.size());
            // The map would sort "/1000" before "/8"; this list keeps the order of the runs for
            // printing.
            if (std::find(FOrder.begin(), FOrder.end(), Rest) == FOrder.end()) {
                FOrder.push_back(Rest);
            }
            TEntry& Entry = FRuns[{R.run_name.function_name, Rest}];
            Entry.Args = R.run_name.args;
            const TTimes Times{R.GetAdjustedRealTime(), R.GetAdjustedCPUTime()};
            if (R.run_type == Run::RT_Aggregate) {
                // Other aggregates, such as the mean and the deviation, are passed over.
                if (R.aggregate_name == "median") {
                    Entry.Median = Times;
                    Entry.HasMedian = true;
                }
            } else {
                Entry.Iterations.push_back(Times);
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        bool Header = false;
        for (const TPeerCase& Case : FPeers) {
            for (const std::string& Rest : FOrder) {
                const auto Ours = FRuns.find({Case.Ours, Rest});
                const auto Peer = FRuns.find({Case.Peer, Rest});
                // One side is missing when the command line filtered it out or its runs failed.
                if (Ours == FRuns.end() || Peer == FRuns.end()) {
                    continue;
                }
                const TTimes A = Ours->second.Typical();
                const TTimes B = Peer->second.Typical();
                // Guards the divisions below; an entry that never got a time also ends here, with
                // its zeros.
                if (B.Real <= 0 || B.Cpu <= 0) {
                    continue;
                }
                // Waits for the first pair that can be compared, so without one no heading
                // appears.
                if (!Header) {
                    std::printf("\nBeside the peers (our time / the peer's; below 1 ours takes "
                                "less):\n");
                    Header = true;
                }
                const std::string& Args = Ours->second.Args;
                std::printf("  %s / %s%s%s: real %.2f, cpu %.2f\n", Case.Ours.c_str(),
                            Case.Peer.c_str(), Args.empty() ? "" : " ", Args.c_str(),
                            A.Real / B.Real, A.Cpu / B.Cpu);
            }
        }
        std::fflush(stdout);
    }

private:
    struct TEntry {
        std::string Args;
        std::vector<TTimes> Iterations;
        TTimes Median;
        bool HasMedian = false;

        // The median the library computed, else the median of the runs.
        TTimes Typical() const {
            // With neither a median nor a run this gives the zeros Median starts with, which
            // Finalize skips as a peer.
            if (HasMedian || Iterations.empty()) {
                return Median;
            }
            // Two copies, since each is ordered by its own time; the two medians may come from
            // different runs. Only the middle element needs its place: of 5 runs it is the third,
            // of 4 also the third, the upper of the two in the middle.
            auto Real = Iterations;
            auto Cpu = Iterations;
            const auto Middle = Real.size() / 2;
            std::nth_element(Real.begin(), Real.begin() + static_cast<std::ptrdiff_t>(Middle),
                             Real.end(), [](auto X, auto Y) { return X.Real < Y.Real; });
            std::nth_element(Cpu.begin(), Cpu.begin() + static_cast<std::ptrdiff_t>(Middle),
                             Cpu.end(), [](auto X, auto Y) { return X.Cpu < Y.Cpu; });
            return {Real[Middle].Real, Cpu[Middle].Cpu};
        }
    };

    // Refers to the caller's vector, which must outlive the reporter.
    const std::vector<TPeerCase>& FPeers;
    std::map<std::pair<std::string, std::string>, TEntry> FRuns;
    std::vector<std::string> FOrder; // the name endings in the order they ran
};

} // namespace

int RunBenchmarksBesidePeers(int argc, char** argv, const std::vector<TPeerCase>& Peers) {
    // Takes the flags the library knows out of argv, so that what remains can be reported as
    // unrecognized.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    TPeerReporter Reporter(Peers);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();
    return 0;
}
