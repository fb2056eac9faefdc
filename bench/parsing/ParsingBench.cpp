// Throughput of the page tokenizer on one core, beside two peers on the same
// pages: gumbo's full HTML5 parse and libwget's URL extractor (each only when
// installed). Figures are bytes of input per second.
#include "bench/parsing/Corpus.h"
#include "bench/support/PeerRatio.h"
#include "parsing/FastHTMLParser.h"
#include "parsing/ParseIterator.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>
#include <vector>

#ifdef TARNWICK_HAVE_GUMBO
#include <gumbo.h>
#endif
#ifdef TARNWICK_HAVE_LIBWGET
// wget.h is a C header that uses C's "restrict".
#define restrict __restrict__
#include <wget.h>
#undef restrict
#endif

namespace {

// Gives the bytes of one sweep over Documents; the cases multiply it by State.iterations(), since
// each iteration reads the whole list once.
int64_t TotalBytes(const std::vector<std::string>& Documents) {
    int64_t Total = 0;
    for (const std::string& D : Documents)
        Total += static_cast<int64_t>(D.size());
    return Total;
}

// Reads the documents one after another through the caller's parser, each as the same Kind, and
// sums the tag count found after each read. The sum gives the caller a result that depends on the
// reads.
int64_t ReadAll(TFastHTMLParser& Parser, const std::vector<std::string>& Documents,
                TDocumentKind Kind) {
    int64_t Records = 0;
    for (const std::string& D : Documents) {
        Parser.ReadHTMLString(D, Kind);
        Records += Parser.Tags.Count();
    }
    return Records;
}

void Tokenize(benchmark::State& State, const std::vector<std::string>& Documents,
              TDocumentKind Kind) {
    // The parser is built before the timed loop and shared by all iterations, so its construction
    // is not part of the figure.
    TFastHTMLParser Parser;
    int64_t Records = 0;
    for (auto _ : State)
        Records += ReadAll(Parser, Documents, Kind);
    // Without a use of the sum the compiler would be free to drop work whose result nobody reads.
    benchmark::DoNotOptimize(Records);
    State.SetBytesProcessed(State.iterations() * TotalBytes(Documents));
}

void BM_FastHTML_Pages(benchmark::State& State) {
    // The corpus is fetched while the arguments are evaluated, before Tokenize enters its timed
    // loop, so generating it is not timed.
    Tokenize(State, TBenchCorpus::Get().Pages, TFastHTMLParser::KindPage);
}
BENCHMARK(BM_FastHTML_Pages)->Unit(benchmark::kMillisecond);

void BM_FastHTML_Scripts(benchmark::State& State) {
    Tokenize(State, TBenchCorpus::Get().Scripts, TFastHTMLParser::KindScript);
}
BENCHMARK(BM_FastHTML_Scripts)->Unit(benchmark::kMillisecond);

void BM_FastHTML_StyleSheets(benchmark::State& State) {
    Tokenize(State, TBenchCorpus::Get().StyleSheets, TFastHTMLParser::KindStyleSheet);
}
BENCHMARK(BM_FastHTML_StyleSheets)->Unit(benchmark::kMillisecond);

// The whole corpus, each document as its kind.
void BM_FastHTML_Corpus(benchmark::State& State) {
    const TBenchCorpus& Corpus = TBenchCorpus::Get();
    TFastHTMLParser Parser;
    // One parser takes all three kinds in turn within an iteration, so this case also covers the
    // change from one kind to the next.
    int64_t Records = 0;
    for (auto _ : State) {
        Records += ReadAll(Parser, Corpus.Pages, TFastHTMLParser::KindPage);
        Records += ReadAll(Parser, Corpus.Scripts, TFastHTMLParser::KindScript);
        Records += ReadAll(Parser, Corpus.StyleSheets, TFastHTMLParser::KindStyleSheet);
    }
    benchmark::DoNotOptimize(Records);
    // The byte count has to cover the same three lists as the loop above; a list added to one and
    // not the other would falsify the rate.
    State.SetBytesProcessed(
        State.iterations() *
        (TotalBytes(Corpus.Pages) + TotalBytes(Corpus.Scripts) + TotalBytes(Corpus.StyleSheets)));
}
BENCHMARK(BM_FastHTML_Corpus)->Unit(benchmark::kMillisecond);

// The second reading of every page: read, give every link attribute a new
// value, write.
void BM_FastHTML_PagesRewritten(benchmark::State& State) {
    const std::vector<std::string>& Pages = TBenchCorpus::Get().Pages;
    TFastHTMLParser Parser;
    // The iterator is tied to this parser and set up once; the same one serves every page read
    // later.
    TParseIterator* Links = Parser.NewIterator();
    for (const char* Name : {"href", "src", "background", "action"})
        Links->AddParamName(Name);
    Links->FilterParamNames = true;
    std::string Out;
    int64_t Written = 0;
    for (auto _ : State) {
        for (const std::string& Page : Pages) {
            Parser.ReadHTMLString(Page, TFastHTMLParser::KindPage);
            // The search starts again with FindFirst after each read, because the attributes to
            // visit are those of the page just read.
            for (bool Found = Links->FindFirst(); Found; Found = Links->FindNext()) {
                TParamData* P = Links->CurrentParam();
                // Each found value grows by six bytes, "a.html" becoming "local/a.html", so the
                // page written differs from the page read wherever a link was found. An absolute
                // address gets the same prefix, as the result only has to be written, not
                // followed.
                P->SetValue("local/" + P->GetValue());
            }
            Parser.WriteHTMLString(Out);
            Written += static_cast<int64_t>(Out.size());
        }
    }
    benchmark::DoNotOptimize(Written);
    // The rate counts input bytes, not the longer output in Written, so that it can be set beside
    // the reading cases.
    State.SetBytesProcessed(State.iterations() * TotalBytes(Pages));
}
BENCHMARK(BM_FastHTML_PagesRewritten)->Unit(benchmark::kMillisecond);

#ifdef TARNWICK_HAVE_GUMBO
void BM_Gumbo_Pages(benchmark::State& State) {
    const std::vector<std::string>& Pages = TBenchCorpus::Get().Pages;
    for (auto _ : State) {
        for (const std::string& Page : Pages) {
            // The page goes in as pointer and length, and building and freeing the whole tree both
            // fall inside the timed loop.
            GumboOutput* Output =
                gumbo_parse_with_options(&kGumboDefaultOptions, Page.data(), Page.size());
            benchmark::DoNotOptimize(Output);
            // The tree must be freed with the options it was parsed with, because they carry the
            // allocator functions.
            gumbo_destroy_output(&kGumboDefaultOptions, Output);
        }
    }
    State.SetBytesProcessed(State.iterations() * TotalBytes(Pages));
}
BENCHMARK(BM_Gumbo_Pages)->Unit(benchmark::kMillisecond);
#endif

#ifdef TARNWICK_HAVE_LIBWGET
void BM_Wget_Pages(benchmark::State& State) {
    const std::vector<std::string>& Pages = TBenchCorpus::Get().Pages;
    for (auto _ : State) {
        for (const std::string& Page : Pages) {
            // This call takes a C string, so it reads a page up to its first zero byte. The two
            // null arguments leave out the optional lists of additional and ignored tags.
            wget_html_parsed_result_t* Result =
                wget_html_get_urls_inline(Page.c_str(), nullptr, nullptr);
            benchmark::DoNotOptimize(Result);
            // Takes the address of the pointer and releases the result; done per page, so the
            // memory of only one result is held at a time.
            wget_html_free_urls_inline(&Result);
        }
    }
    State.SetBytesProcessed(State.iterations() * TotalBytes(Pages));
}
BENCHMARK(BM_Wget_Pages)->Unit(benchmark::kMillisecond);
#endif

} // namespace

// The pairs name cases by their function names, so renaming a case means changing it here too.
// BM_Rewriter_Find is registered in RewriterBench.cpp, and the gumbo and libwget cases exist only
// when their macros are defined.
int main(int argc, char** argv) {
    // The rewriter's find mode and libwget's extractor both report every link
    // of every page: the closest pair. The tokenizer is set beside gumbo's
    // full parse and the same extractor.
    return RunBenchmarksBesidePeers(argc, argv,
                                    {{"BM_Rewriter_Find", "BM_Wget_Pages"},
                                     {"BM_FastHTML_Pages", "BM_Gumbo_Pages"},
                                     {"BM_FastHTML_Pages", "BM_Wget_Pages"}});
}
