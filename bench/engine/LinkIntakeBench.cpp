// What taking in one link found on a page costs a site run: time and heap
// allocations (counted by replacing the global allocator) for a link that
// is new to the file list and for one already listed, on a list of 100,000
// records. A page's links are mostly already listed, so that case should
// cost next to nothing.

#include "engine/pool/DownloadClient.h"
#include "engine/run/ClientData.h"
#include "sites/Site.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<long long> Allocations{0};

} // namespace

void* operator new(std::size_t Size) {
    Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* Block = std::malloc(Size == 0 ? 1 : Size))
        return Block;
    throw std::bad_alloc();
}

void operator delete(void* Block) noexcept {
    std::free(Block);
}

void operator delete(void* Block, std::size_t) noexcept {
    std::free(Block);
}

namespace {

constexpr int Listed = 100000;

std::string PictureURL(int N) {
    return "http://www.example.com/images/section" + std::to_string(N % 40) + "/picture" +
           std::to_string(N) + ".jpg";
}

// A run of a site whose start page is fetched, with Count pictures listed.
class TListedSite {
public:
    explicit TListedSite(int Count)
        : FFolder((std::filesystem::temp_directory_path() / "tarnwick_link_bench" / "").string()),
          FSite(nullptr, 1) {
        std::filesystem::remove_all(FFolder);
        std::filesystem::create_directories(FFolder + "Siteloom");
        FSite.SetName("Bench");
        FSite.SetFolder(FFolder);
        FSite.SetStartURL("http://www.example.com/");
        FRun = std::make_unique<TClientData>(FSite, FClient, TSiteAction::Strip, false, false);
        FRun->InitialiseDownload();
        for (int N = 0; N < Count; ++N)
            Add(PictureURL(N));
    }

    ~TListedSite() {
        FRun.reset();
        std::filesystem::remove_all(FFolder);
    }

    int Add(std::string URL) {
        return FRun->AddLink(std::move(URL), std::string(), std::string(), 0, 0, 0, std::string());
    }

private:
    std::string FFolder;
    TSite FSite;
    TDownloadClient FClient;
    std::unique_ptr<TClientData> FRun;
};

void Report(benchmark::State& State, long long Counted) {
    State.counters["allocations/link"] =
        benchmark::Counter(static_cast<double>(Counted) / static_cast<double>(State.iterations()));
}

void BM_NewLink(benchmark::State& State) {
    TListedSite Site(Listed);
    std::vector<std::string> URLs;
    const auto Count = static_cast<int>(State.max_iterations);
    URLs.reserve(static_cast<std::size_t>(Count));
    for (int N = 0; N < Count; ++N)
        URLs.push_back(PictureURL(Listed + N));
    long long Counted = 0;
    int N = 0;
    for (auto _ : State) {
        const long long Before = Allocations.load(std::memory_order_relaxed);
        benchmark::DoNotOptimize(Site.Add(std::move(URLs[static_cast<std::size_t>(N++)])));
        Counted += Allocations.load(std::memory_order_relaxed) - Before;
    }
    Report(State, Counted);
}
BENCHMARK(BM_NewLink)->Iterations(20000)->Unit(benchmark::kMicrosecond);

void BM_ListedLink(benchmark::State& State) {
    TListedSite Site(Listed);
    std::vector<std::string> URLs;
    for (int N = 0; N < 1000; ++N)
        URLs.push_back(PictureURL(N * 97));
    long long Counted = 0;
    std::size_t N = 0;
    for (auto _ : State) {
        // The caller's copy of the address is not the intake's cost.
        std::string URL = URLs[N++ % URLs.size()];
        const long long Before = Allocations.load(std::memory_order_relaxed);
        benchmark::DoNotOptimize(Site.Add(std::move(URL)));
        Counted += Allocations.load(std::memory_order_relaxed) - Before;
    }
    Report(State, Counted);
}
BENCHMARK(BM_ListedLink)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
