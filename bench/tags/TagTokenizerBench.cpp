/*
 * Measures the tag parser on a made-up list of 10000 records, once from a string in memory and
 * once from a file. Both benchmarks share one timed loop and differ only in the parse call they
 * hand to it. The callback adds up the attributes of the tags, which gives the loop a result that
 * has to be computed.
 */
#include "foundation/BWParseHTML.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A tag file shaped like a large per-site file list: one record a line.
std::string FileListText(int records) {
    std::string text;
    for (int i = 0; i < records; ++i) {
        const std::string n = std::to_string(i);
        text += "<file url=\"http://www.example.com/folder/page" + n +
                ".html\" local=\"folder/page" + n +
                ".html\" status=Success size=12345 date=45000.5 level=3 parent=" + n +
                " mime=\"text/html\" downloaded=true parsed=true></file>\r\n";
    }
    return text;
}

// Parses a file list of state.range(0) records with `parse` (given the parser
// and the text) once per iteration.
template <class Parse> void ParseFileList(benchmark::State& state, Parse parse) {
    const std::string text = FileListText(static_cast<int>(state.range(0)));
    std::int64_t attributes = 0;
    for (auto _ : state) {
        // A new parser for each pass, so no state carries over; building it is part of the time.
        TParseHTML parser;
        parser.OnTagDone = [&attributes](TCustomParseHTML*, TTag* tag) {
            attributes += tag->Count();
        };
        parse(parser, text);
    }
    benchmark::DoNotOptimize(attributes);
    // Lets the library show bytes per second: passes times the length of the text.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_ParseTagString(benchmark::State& state) {
    ParseFileList(state,
                  [](TParseHTML& parser, const std::string& text) { parser.ParseString(text); });
}
BENCHMARK(BM_ParseTagString)->Arg(10000);

void BM_ParseTagFile(benchmark::State& state) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "tarnwick_tags_bench.dat").string();
    bool written = false;
    ParseFileList(state, [&](TParseHTML& parser, const std::string& text) {
        // The text exists only inside ParseFileList, so the file is written at the first parse
        // call and reused by the later passes of this run.
        if (!written) {
            // The unnamed stream closes at the end of the statement, so the file is complete
            // before ParseFile opens it.
            std::ofstream(path, std::ios::binary) << text;
            written = true;
        }
        parser.ParseFile(path);
    });
    std::remove(path.c_str());
}
BENCHMARK(BM_ParseTagFile)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
