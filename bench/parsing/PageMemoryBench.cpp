// Peak heap memory of the link rewriter over hostile pages, divided by the
// page's size: one tag with a page of attributes, one page-long link address,
// and pages of one small shape repeated (tags with many attributes, tags left
// open, tags closed at once, void elements, script strings, elements whose
// end tag may be left out, nested elements). Each case reads its page for
// links as a site run does (find mode) or rewrites it as the parse thread
// does, at 1 MiB and 20 MiB, and reports "peak/page", the most heap in use at
// once while it worked (the page's own text included) over the page's bytes.
// The parse factory keeps records from one case for the next, which are then
// not counted again: a case run alone (--benchmark_filter) gives the exact
// figure, a case after others one at most that high.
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

void Measure(benchmark::State& State, const std::string& Page, int Mode) {
    double Ratio = 0;
    for (auto _ : State) {
        // The page is copied into the parser, as a run reads it from its file.
        const std::int64_t Before = LiveBytes.load();
        PeakBytes.store(Before);
        {
            TBenchRewriter Rewriter;
            std::string Out;
            Rewriter.Run(Mode, Page, Out);
            benchmark::DoNotOptimize(Rewriter.Links);
            benchmark::DoNotOptimize(Out);
        }
        Ratio = static_cast<double>(PeakBytes.load() - Before) / static_cast<double>(Page.size());
    }
    State.counters["peak/page"] = Ratio;
    State.SetBytesProcessed(State.iterations() * static_cast<std::int64_t>(Page.size()));
}

void ReadForLinks(benchmark::State& State, const std::string& Page) {
    Measure(State, Page, TAbstractStripParser::ModeFind);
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

struct TShape {
    const char* Name;
    const char* Head;
    const char* Unit;
    const char* Tail;
};

constexpr TShape Shapes[] = {
    {"<a b c ... p>", "<html><body>", "<a b c d e f g h i j k l m n o p>", "</body></html>"},
    {"<p>", "<html><body>", "<p>", "</body></html>"},
    {"script strings", "<html><body><script>", "'a',", "</script></body></html>"},
    {"<b></b>", "<html><body>", "<b></b>", "</body></html>"},
    {"<br>", "<html><body>", "<br>", "</body></html>"},
    {"<div><li>", "<html><body>", "<div><li>", "</body></html>"},
    {"<table><tr><td>", "<html><body>", "<table><tr><td>", "</body></html>"},
    {"nested <div>", "<html><body>", "<div>", "</body></html>"},
};

// Args: shape, MiB, mode (find or rewrite).
void BM_PageMemory_Shape(benchmark::State& State) {
    const TShape& Shape = Shapes[static_cast<std::size_t>(State.range(0))];
    const std::string Page =
        Repeated(Shape.Head, Shape.Unit, Shape.Tail, static_cast<std::size_t>(State.range(1)) * MB);
    State.SetLabel(std::string(Shape.Name) +
                   (State.range(2) == TAbstractStripParser::ModeFind ? " find" : " rewrite"));
    Measure(State, Page, static_cast<int>(State.range(2)));
}

void ShapeArgs(benchmark::internal::Benchmark* B) {
    for (std::int64_t Shape = 0; Shape < static_cast<std::int64_t>(std::size(Shapes)); ++Shape)
        for (std::int64_t MiB : {1, 20})
            for (std::int64_t Mode :
                 {TAbstractStripParser::ModeFind, TAbstractStripParser::ModeRewrite})
                B->Args({Shape, MiB, Mode});
}
BENCHMARK(BM_PageMemory_Shape)->Apply(ShapeArgs)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
