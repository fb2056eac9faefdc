#pragma once

#include <string>
#include <vector>

// A benchmark of ours and the benchmark of a peer that does the same work in
// the same run (the same inputs, the same arguments), by function name.
struct TPeerCase {
    std::string Ours;
    std::string Peer;
};

// Runs the benchmarks the command line selects, as BENCHMARK_MAIN does, then
// prints for every case of Peers that ran on both sides, argument set by
// argument set, our time divided by the peer's (real and CPU time; below 1
// ours takes less). With repetitions the medians are compared. Returns the
// exit status for main.
int RunBenchmarksBesidePeers(int argc, char** argv, const std::vector<TPeerCase>& Peers);
