// The link rewriter over the pages of a real site stored on disk, as a copy
// reads them: each page read from its file for links (find mode), and read,
// rewritten and written again (rewrite mode). The site is the folder named by
// TARNWICK_BENCH_PAGES (the Sphinx manual of Debian's cmake-doc by default);
// without it the cases are skipped. Figures are time per sweep of the site; a fixed count of
// sweeps, so that the user and system time of the whole program can be compared as well.
#include "parsing/FastStripParser.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string RemoteRoot = "http://site.test/";

struct TSitePages {
    std::string Folder;
    std::string Output;
    // Relative names of the pages, and of every file the site holds.
    std::vector<std::string> Pages;
    std::unordered_set<std::string> Files;

    static const TSitePages& Get() {
        static const TSitePages Site = Load();
        return Site;
    }

private:
    static TSitePages Load() {
        TSitePages Site;
        const char* Env = std::getenv("TARNWICK_BENCH_PAGES");
        Site.Folder = Env != nullptr ? Env : "/usr/share/doc/cmake-data/html";
        std::error_code Error;
        if (Site.Folder.empty() || !fs::is_directory(Site.Folder, Error))
            return Site;
        if (Site.Folder.back() != '/')
            Site.Folder += '/';
        for (const fs::directory_entry& Entry : fs::recursive_directory_iterator(Site.Folder)) {
            if (!Entry.is_regular_file())
                continue;
            const std::string Name = Entry.path().lexically_relative(Site.Folder).string();
            Site.Files.insert(Name);
            if (Entry.path().extension() == ".html")
                Site.Pages.push_back(Name);
        }
        Site.Output = (fs::temp_directory_path() / "tarnwick_site_pages_bench").string() + "/";
        for (const std::string& Page : Site.Pages)
            fs::create_directories(fs::path(Site.Output + Page).parent_path());
        return Site;
    }
};

// The owner's side: every link counted; a link is stored when the site holds
// its file.
class TSiteRewriter : public TFastStripParser {
public:
    explicit TSiteRewriter(const TSitePages& Site) {
        SetLocalRoot(Site.Output);
        SetRemoteRoot(RemoteRoot);
        SetOnFoundLink([this](TAbstractStripParser*, const std::string&, const std::string&,
                              const std::string&, int, bool, uint8_t,
                              const std::string&) { ++Links; });
        SetOnTranslateLink([this, &Site](TAbstractStripParser*, const std::string&,
                                         const std::string&, std::string& LocalName,
                                         bool& Downloaded) {
            ++Links;
            Downloaded = LocalName.starts_with(Site.Output) &&
                         Site.Files.contains(LocalName.substr(Site.Output.size()));
        });
    }

    int64_t Links = 0;
};

void RunSite(benchmark::State& State, int Mode) {
    const TSitePages& Site = TSitePages::Get();
    if (Site.Pages.empty()) {
        State.SkipWithError("no site pages (TARNWICK_BENCH_PAGES)");
        return;
    }
    TSiteRewriter Rewriter(Site);
    for (auto _ : State)
        for (const std::string& Page : Site.Pages) {
            // A fresh output each time, as a first copy writes it.
            const std::string Output = Site.Output + Page;
            if (Mode == TAbstractStripParser::ModeRewrite)
                fs::remove(Output);
            Rewriter.Parse(Mode, Site.Folder + Page, Output, RemoteRoot + Page, 0,
                           TAbstractStripParser::KindPage);
        }
    State.counters["links"] = static_cast<double>(Rewriter.Links) / State.iterations();
}

void BM_SitePages_Find(benchmark::State& State) {
    RunSite(State, TAbstractStripParser::ModeFind);
}
BENCHMARK(BM_SitePages_Find)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_SitePages_Rewrite(benchmark::State& State) {
    RunSite(State, TAbstractStripParser::ModeRewrite);
}
BENCHMARK(BM_SitePages_Rewrite)->Unit(benchmark::kMillisecond)->Iterations(6);

} // namespace
