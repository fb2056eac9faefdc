// Time of both link rewriters over pages of one repeated shape that once took
// time growing with the square of the page: zero bytes, void elements left in
// the open-tag list, unknown elements, and a base repeated (each resolved
// against the one before). Each case rewrites one stored page from its file
// to its copy, as the parse thread does, at 64 KiB, 256 KiB and 1 MiB; time
// linear in the page shows as the same bytes per second at every size.
#include "parsing/FastStripParser.h"
#include "parsing/TagStripParser.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace {

// A folder of the benchmark's own, removed at exit.
class TBenchFolder {
public:
    TBenchFolder() {
        std::string Pattern = (std::filesystem::temp_directory_path() / "rewrite-XXXXXX").string();
        if (mkdtemp(Pattern.data()) == nullptr)
            std::abort();
        FPath = Pattern + "/";
    }
    ~TBenchFolder() {
        std::error_code Ignored;
        std::filesystem::remove_all(FPath, Ignored);
    }
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

const TBenchFolder& Folder() {
    static const TBenchFolder Instance;
    return Instance;
}

struct TShape {
    const char* Name;
    std::string_view Unit;
};

using namespace std::string_view_literals;
const std::array<TShape, 4> Shapes = {{{"zero bytes", "\0"sv},
                                       {"<br>", "<br>"sv},
                                       {"<x>", "<x>"sv},
                                       {"<base href=a/>", "<base href=a/>"sv}}};

void RewriteShape(benchmark::State& State, bool Fast) {
    const TShape& Shape = Shapes[static_cast<size_t>(State.range(0))];
    const auto Size = static_cast<size_t>(State.range(1)) * 1024;
    std::string Page = "<html><body>";
    while (Page.size() < Size)
        Page += Shape.Unit;
    Page += "<a href=\"last.html\">last</a></body></html>";
    const std::string Input = Folder().Path() + "page.html.temp";
    const std::string Output = Folder().Path() + "page.html";
    std::ofstream(Input, std::ios::binary)
        .write(Page.data(), static_cast<std::streamsize>(Page.size()));

    const std::unique_ptr<TAbstractStripParser> Rewriter =
        Fast ? std::unique_ptr<TAbstractStripParser>(new TFastStripParser)
             : std::unique_ptr<TAbstractStripParser>(new TTagStripParser);
    Rewriter->SetLocalRoot(Folder().Path());
    Rewriter->SetRemoteRoot("http://site.test/");
    Rewriter->SetOnTranslateLink([](TAbstractStripParser*, const std::string&, const std::string&,
                                    std::string&, bool& Downloaded) { Downloaded = true; });
    for (auto _ : State)
        Rewriter->ParseHTML(TAbstractStripParser::ModeRewrite, Input, Output,
                            "http://site.test/page.html", 0);
    State.SetLabel(Shape.Name);
    State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(Page.size()));
}

void Sizes(benchmark::internal::Benchmark* B) {
    for (int64_t Shape = 0; Shape < static_cast<int64_t>(Shapes.size()); ++Shape)
        for (int64_t KiB : {64, 256, 1024})
            B->Args({Shape, KiB});
}

void BM_HostileRewrite_Fast(benchmark::State& State) {
    RewriteShape(State, true);
}
BENCHMARK(BM_HostileRewrite_Fast)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HostileRewrite_Tag(benchmark::State& State) {
    RewriteShape(State, false);
}
BENCHMARK(BM_HostileRewrite_Tag)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
