/*
 * Measures how long a file list of 100000 records takes to save to disk and to load back. Both
 * benchmarks work in a temporary site folder and fill their list with the same made-up records, so
 * the load reads what the save benchmark writes. Filling is done before the timed loops, and the
 * load benchmark also stops the clock while it frees a list.
 */
#include "sites/DiskFileList.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// A site folder in the temporary folder, removed at the end.
struct BenchFolder {
    // Ends in "/" because the other paths are made by plain appending.
    std::string Site =
        (std::filesystem::temp_directory_path() / "tarnwick_filelist_bench/").string();
    BenchFolder() { std::filesystem::create_directories(Site + "Siteloom"); }
    ~BenchFolder() { std::filesystem::remove_all(Site); }
    std::string FileName() const { return Site + "Siteloom/FileList.cfg"; }
};

// A list of Count records as a site run leaves them: pages and images with
// their server facts.
void FillList(TFileList& List, int Count) {
    for (int I = 0; I < Count; ++I) {
        const std::string N = std::to_string(I);
        // One record in four is a page: 4 gives folder4/page4.html, 5 gives images/picture5.jpg,
        // and 100 gives folder3/page100.html because the folder number wraps at 97.
        const bool Page = I % 4 == 0;
        const std::string Name = Page ? "folder" + std::to_string(I % 97) + "/page" + N + ".html"
                                      : "images/picture" + N + ".jpg";
        const int Position = List.AddFile("http://www.example.com/" + Name + "?session=" + N, "",
                                          List.SiteFolder() + Name, I % 7, 0, I % 5, I / 2, "",
                                          I == 0 ? TFileFlag::RootFile : 0);
        const auto Item = List.GetItem(Position);
        Item->SetStatus(TDownloadState::Success);
        Item->SetStatusCode(200);
        Item->SetReasonPhrase("OK");
        // The floating-point divisor gives each record its own date; an integer division would add
        // 0 to every record below 86400.
        Item->SetFileDate(45000.5 + I / 86400.0);
        Item->SetFileSize(12345 + I);
        Item->SetFileType(Page ? "text/html" : "image/jpeg");
        Item->SetFileOnDisk(true);
    }
}

void BM_SaveFileList(benchmark::State& State) {
    // Declared before List, so that the list is destroyed while its folder still exists.
    const BenchFolder Folder;
    TDiskFileList List("", Folder.Site);
    FillList(List, static_cast<int>(State.range(0)));
    for (auto _ : State) {
        List.SaveToFile(Folder.FileName());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_SaveFileList)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LoadFileList(benchmark::State& State) {
    // The inner block frees the source list before timing starts; only the file it saved is left.
    const BenchFolder Folder;
    {
        TDiskFileList List("", Folder.Site);
        FillList(List, static_cast<int>(State.range(0)));
        List.SaveToFile(Folder.FileName());
    }
    for (auto _ : State) {
        // A new list for each pass, so that a load never meets the records of the one before.
        auto List = std::make_unique<TDiskFileList>("", Folder.Site);
        List->LoadFromFile(Folder.FileName(), nullptr);
        benchmark::DoNotOptimize(List->Count());
        // Freeing the records is not part of the load.
        State.PauseTiming();
        List.reset();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_LoadFileList)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
