// The report page of a site whose addresses are 60 KB long, beside one of
// the same files with short addresses: the page shows each address
// shortened, so it stays about as large as the other (the page is built in
// memory, so its size is the memory it takes), and far smaller than the
// addresses themselves.

#include "bench/support/PeerRatio.h"
#include "sites/DiskFileList.h"
#include "sites/ParseReport.h"
#include "sites/Site.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int Files = 700;

struct ReportSite {
    std::string Root = (std::filesystem::temp_directory_path() / "tarnwick_report_bench/").string();
    std::string Folder = Root + "site/";
    std::string Templates = Root + "html/";
    TSite Site{nullptr, 1};
    TDiskFileList List{std::string(), Folder};

    explicit ReportSite(std::size_t AddressLength) {
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Folder + "Siteloom");
        std::filesystem::create_directories(Templates);
        std::ofstream(Templates + "whatsnew.html") << "<table>{whatsnewtable}</table>";
        Site.SetName("long");
        Site.SetFolder(Folder);
        for (int I = 0; I < Files; ++I) {
            std::string URL = "http://www.example.com/page.html?id=" + std::to_string(I) + "&pad=";
            URL.append(AddressLength > URL.size() ? AddressLength - URL.size() : 0, 'a');
            const int Index = List.AddFile(URL, "", Folder + "page" + std::to_string(I) + ".html",
                                           0, 0, 0, -1, "", 0);
            const auto Item = List.GetItem(Index);
            Item->SetStatus(TDownloadState::Success);
            Item->SetNewFile(true);
            Item->SetContinueThisGo(true);
        }
    }
    ~ReportSite() { std::filesystem::remove_all(Root); }
};

void Report(benchmark::State& State, std::size_t AddressLength) {
    ReportSite Bench(AddressLength);
    TReportParser Parser;
    Parser.SetTemplateDir(Bench.Templates);
    for (auto _ : State)
        Parser.Execute(Bench.Site, Bench.List);
    State.counters["page_bytes"] =
        static_cast<double>(std::filesystem::file_size(Bench.Folder + "Siteloom/whatsnew.html"));
    State.counters["address_bytes"] = static_cast<double>(AddressLength) * Files;
}

void BM_ReportOfLongAddresses(benchmark::State& State) {
    Report(State, 60 * 1024);
}
BENCHMARK(BM_ReportOfLongAddresses)->Unit(benchmark::kMillisecond);

void BM_ReportOfShortAddresses(benchmark::State& State) {
    Report(State, 80);
}
BENCHMARK(BM_ReportOfShortAddresses)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksBesidePeers(argc, argv,
                                    {{"BM_ReportOfLongAddresses", "BM_ReportOfShortAddresses"}});
}
