// Throughput of the page-parser link rewriter over the page corpus, beside
// libwget's inline URL extractor on the same pages in the same run: find mode
// reports every link of every page; rewrite mode also rewrites and writes
// every page. Figures are bytes of input per second.
#include "bench/parsing/BenchRewriter.h"
#include "bench/parsing/Corpus.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>
#include <vector>

namespace {

int64_t TotalBytes(const std::vector<std::string>& Documents) {
    int64_t Total = 0;
    for (const std::string& D : Documents)
        Total += static_cast<int64_t>(D.size());
    return Total;
}

void RunRewriter(benchmark::State& State, int Mode) {
    const std::vector<std::string>& Pages = TBenchCorpus::Get().Pages;
    TBenchRewriter Rewriter;
    std::string Out;
    for (auto _ : State)
        for (const std::string& Page : Pages)
            Rewriter.Run(Mode, Page, Out);
    benchmark::DoNotOptimize(Rewriter.Links);
    State.counters["links"] = static_cast<double>(Rewriter.Links) / State.iterations();
    State.SetBytesProcessed(State.iterations() * TotalBytes(Pages));
}

void BM_Rewriter_Find(benchmark::State& State) {
    RunRewriter(State, TAbstractStripParser::ModeFind);
}
BENCHMARK(BM_Rewriter_Find)->Unit(benchmark::kMillisecond);

void BM_Rewriter_Rewrite(benchmark::State& State) {
    RunRewriter(State, TAbstractStripParser::ModeRewrite);
}
BENCHMARK(BM_Rewriter_Rewrite)->Unit(benchmark::kMillisecond);

} // namespace
