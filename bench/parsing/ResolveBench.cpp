// Cost per link of the link rewriter's own address work, over the link values
// of the page corpus: one link from its value to the report (find mode), the
// resolution alone, the local name alone, and the rewrite-mode translation of
// a resolved link into the written one. Figures are time per link.
#include "bench/parsing/BenchRewriter.h"
#include "bench/parsing/Corpus.h"
#include "foundation/UrlLocalName.h"
#include "parsing/ParseIterator.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// The rewriter of the rewriter benchmark, with the per-link steps opened up.
class TResolveRewriter : public TBenchRewriter {
public:
    using TAbstractStripParser::ReportResolved;
    using TAbstractStripParser::ResolveLink;
    using TAbstractStripParser::StripProtectedPrefix;
    using TAbstractStripParser::TranslateResolved;
    using TResolved = TResolvedLink;
};

// The values the passes hand to the per-link work: link attributes, script
// strings and style-sheet addresses of every page.
std::vector<std::string> CollectLinkValues() {
    std::vector<std::string> Values;
    TFastHTMLParser Parser;
    std::unique_ptr<TParseIterator> Attributes(Parser.NewIterator());
    Attributes->FilterParamNames = true;
    for (std::string_view Name : LinkAttributeNames)
        Attributes->AddParamName(Name);
    std::unique_ptr<TParseIterator> Entries(Parser.NewIterator());
    Entries->DescendSubParams = true;
    Entries->FilterKinds = true;
    Entries->KindSet = {TTagKind::Script, TTagKind::CSS};
    for (const std::string& Page : TBenchCorpus::Get().Pages) {
        Parser.ReadHTMLString(Page, TFastHTMLParser::KindPage);
        for (bool Found = Attributes->FindFirst(); Found; Found = Attributes->FindNext())
            Values.push_back(Attributes->CurrentParam()->GetValue());
        for (bool Tag = Entries->FindFirstTag(); Tag; Tag = Entries->FindNextTag())
            for (bool Found = Entries->FindFirstParam(); Found; Found = Entries->FindNextParam())
                Values.push_back(Entries->CurrentParam()->GetValue());
    }
    return Values;
}

const std::vector<std::string>& LinkValues() {
    static const std::vector<std::string> Values = CollectLinkValues();
    return Values;
}

// The values that name web addresses, resolved once.
std::vector<TResolveRewriter::TResolved> ResolvedLinks(TResolveRewriter& Rewriter) {
    std::vector<TResolveRewriter::TResolved> Links;
    for (const std::string& Value : LinkValues()) {
        TResolveRewriter::TResolved Link;
        if (Rewriter.ResolveLink(Value, Link))
            Links.push_back(Link);
    }
    return Links;
}

void PerLink(benchmark::State& State, size_t Count) {
    State.counters["per_link"] = benchmark::Counter(static_cast<double>(Count),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

// A link value all the way to OnFoundLink, as the passes do it.
void BM_Resolve_FindLink(benchmark::State& State) {
    TResolveRewriter Rewriter;
    Rewriter.Begin(TAbstractStripParser::ModeFind);
    std::string NewURL;
    bool Downloaded = false;
    for (auto _ : State)
        for (const std::string& Value : LinkValues())
            Rewriter.ProcessURL(nullptr, Value, std::string(), std::string(),
                                TAbstractStripParser::KindStyleSheet, 0, NewURL, Downloaded);
    benchmark::DoNotOptimize(Rewriter.Links);
    PerLink(State, LinkValues().size());
}
BENCHMARK(BM_Resolve_FindLink);

void BM_Resolve_ResolveLink(benchmark::State& State) {
    TResolveRewriter Rewriter;
    Rewriter.Begin(TAbstractStripParser::ModeFind);
    TResolveRewriter::TResolved Link;
    int64_t Web = 0;
    for (auto _ : State)
        for (const std::string& Value : LinkValues())
            Web += Rewriter.ResolveLink(Value, Link) ? 1 : 0;
    benchmark::DoNotOptimize(Web);
    PerLink(State, LinkValues().size());
}
BENCHMARK(BM_Resolve_ResolveLink);

void BM_Resolve_URLToLocalFileName(benchmark::State& State) {
    TResolveRewriter Rewriter;
    Rewriter.Begin(TAbstractStripParser::ModeFind);
    const std::vector<TResolveRewriter::TResolved> Links = ResolvedLinks(Rewriter);
    int64_t Bytes = 0;
    for (auto _ : State)
        for (const TResolveRewriter::TResolved& Link : Links)
            Bytes += static_cast<int64_t>(
                URLToLocalFileName(Link.Absolute, Rewriter.LocalRoot, Rewriter.RemoteRoot).size());
    benchmark::DoNotOptimize(Bytes);
    PerLink(State, Links.size());
}
BENCHMARK(BM_Resolve_URLToLocalFileName);

// Rewrite mode: a resolved link into the link written in the page.
void BM_Resolve_TranslateResolved(benchmark::State& State) {
    TResolveRewriter Rewriter;
    Rewriter.Begin(TAbstractStripParser::ModeRewrite);
    const std::vector<TResolveRewriter::TResolved> Links = ResolvedLinks(Rewriter);
    std::string NewURL;
    int64_t Bytes = 0;
    for (auto _ : State)
        for (const TResolveRewriter::TResolved& Link : Links) {
            Rewriter.TranslateResolved(Link, std::string(), false, NewURL);
            Bytes += static_cast<int64_t>(NewURL.size());
        }
    benchmark::DoNotOptimize(Bytes);
    PerLink(State, Links.size());
}
BENCHMARK(BM_Resolve_TranslateResolved);

} // namespace
