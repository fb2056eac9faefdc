// Peak heap memory of the link reader over hostile pages, divided by the
// page's size: one tag with 20 MB of attributes, one 20 MB link address,
// 20 MB of nested tags and 20 MB of tags each closed at once. Each case reads its page for links as
// a site run does (find mode) and reports "peak/page", the most heap in use at once while it read
// (the page's own text included) over the page's bytes.
#include "bench/parsing/BenchRewriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <string>

namespace {

std::atomic<std::int64_t> LiveBytes{0};
std::atomic<std::int64_t> PeakBytes{0};

void Allocated(void* P) {
    const auto Size = static_cast<std::int64_t>(malloc_usable_size(P));
    const std::int64_t Now = LiveBytes.fetch_add(Size) + Size;
    std::int64_t Peak = PeakBytes.load();
    while (Now > Peak && !PeakBytes.compare_exchange_weak(Peak, Now)) {
    }
}

void Freed(void* P) {
    LiveBytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(P)));
}

void* Allocate(std::size_t Size, std::size_t Alignment) {
    void* P = Alignment > alignof(std::max_align_t)
                  ? std::aligned_alloc(Alignment, (std::max<std::size_t>(Size, 1) + Alignment - 1) /
                                                      Alignment * Alignment)
                  : std::malloc(std::max<std::size_t>(Size, 1));
    if (P == nullptr)
        throw std::bad_alloc();
    Allocated(P);
    return P;
}

void Release(void* P) noexcept {
    if (P == nullptr)
        return;
    Freed(P);
    std::free(P);
}

} // namespace

void* operator new(std::size_t Size) {
    return Allocate(Size, 0);
}
void* operator new[](std::size_t Size) {
    return Allocate(Size, 0);
}
void* operator new(std::size_t Size, std::align_val_t Alignment) {
    return Allocate(Size, static_cast<std::size_t>(Alignment));
}
void* operator new[](std::size_t Size, std::align_val_t Alignment) {
    return Allocate(Size, static_cast<std::size_t>(Alignment));
}
void operator delete(void* P) noexcept {
    Release(P);
}
void operator delete[](void* P) noexcept {
    Release(P);
}
void operator delete(void* P, std::size_t) noexcept {
    Release(P);
}
void operator delete[](void* P, std::size_t) noexcept {
    Release(P);
}
void operator delete(void* P, std::align_val_t) noexcept {
    Release(P);
}
void operator delete[](void* P, std::align_val_t) noexcept {
    Release(P);
}
void operator delete(void* P, std::size_t, std::align_val_t) noexcept {
    Release(P);
}
void operator delete[](void* P, std::size_t, std::align_val_t) noexcept {
    Release(P);
}

namespace {

constexpr std::size_t MB = 1 << 20;

std::string Repeated(std::string_view Head, std::string_view Unit, std::string_view Tail,
                     std::size_t Size) {
    std::string Page(Head);
    Page.reserve(Size + Tail.size() + Unit.size());
    while (Page.size() < Size)
        Page += Unit;
    Page += Tail;
    return Page;
}

void ReadForLinks(benchmark::State& State, const std::string& Page) {
    double Ratio = 0;
    for (auto _ : State) {
        // The page is copied into the parser, as a run reads it from its file.
        const std::int64_t Before = LiveBytes.load();
        PeakBytes.store(Before);
        {
            TBenchRewriter Rewriter;
            std::string Out;
            Rewriter.Run(TAbstractStripParser::ModeFind, Page, Out);
            benchmark::DoNotOptimize(Rewriter.Links);
        }
        Ratio = static_cast<double>(PeakBytes.load() - Before) / static_cast<double>(Page.size());
    }
    State.counters["peak/page"] = Ratio;
    State.SetBytesProcessed(State.iterations() * static_cast<std::int64_t>(Page.size()));
}

void BM_PageMemory_AttributesInOneTag(benchmark::State& State) {
    const std::string Page = Repeated("<html><body><p", " a", "></p></body></html>",
                                      static_cast<std::size_t>(State.range(0)) * MB);
    ReadForLinks(State, Page);
}
BENCHMARK(BM_PageMemory_AttributesInOneTag)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PageMemory_LongLink(benchmark::State& State) {
    const std::string Page =
        Repeated("<html><body><a href=\"http://site.test/", "x", "\">a</a></body></html>",
                 static_cast<std::size_t>(State.range(0)) * MB);
    ReadForLinks(State, Page);
}
BENCHMARK(BM_PageMemory_LongLink)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PageMemory_NestedTags(benchmark::State& State) {
    const std::string Page = Repeated("<html><body>", "<div>", "</body></html>",
                                      static_cast<std::size_t>(State.range(0)) * MB);
    ReadForLinks(State, Page);
}
BENCHMARK(BM_PageMemory_NestedTags)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same number of tags, each closed: no nesting, one record per tag.
void BM_PageMemory_ClosedTags(benchmark::State& State) {
    const std::string Page = Repeated("<html><body>", "<b></b>", "</body></html>",
                                      static_cast<std::size_t>(State.range(0)) * MB);
    ReadForLinks(State, Page);
}
BENCHMARK(BM_PageMemory_ClosedTags)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
