// What one offer of a site run costs, on a list of 100,000 records and on
// one of 1,000: taking the next waiting file and getting its result back (a
// time-out, so that it waits again). An offer must not cost a walk of the
// list, so both take about the same time.

#include "bench/support/PeerRatio.h"
#include "engine/pool/DownloadClient.h"
#include "engine/run/ClientData.h"
#include "foundation/GlobalOptions.h"
#include "sites/DiskFileList.h"
#include "sites/Site.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// A site whose saved list holds a fetched start page and Count images that
// still wait, continued by a run.
class TWaitingSite {
public:
    explicit TWaitingSite(int Count)
        : FFolder((std::filesystem::temp_directory_path() /
                   ("tarnwick_offer_bench_" + std::to_string(Count)) / "")
                      .string()),
          FSite(nullptr, 1) {
        std::filesystem::remove_all(FFolder);
        std::filesystem::create_directories(FFolder + "Siteloom");
        FSite.SetName("Bench");
        FSite.SetFolder(FFolder);
        FSite.SetStartURL("http://www.example.com/");
        {
            TDiskFileList List("", FFolder);
            List.AddFile("http://www.example.com/", "", FFolder + "index.html", 0, 0, 0, -1, "",
                         TFileFlag::RootFile);
            auto Page = List.GetItem(0);
            Page->SetStatus(TDownloadState::Success);
            Page->SetRetries(-1);
            Page.reset();
            for (int I = 0; I < Count; ++I) {
                const std::string Name = "images/picture" + std::to_string(I) + ".jpg";
                List.AddFile("http://www.example.com/" + Name, "", FFolder + Name, 1, 0, 0, 0, "",
                             0);
            }
            List.SaveToFile(FFolder + "Siteloom/FileList.cfg");
        }
        FRun =
            std::make_unique<TClientData>(FSite, FClient, TSiteAction::ContinueStrip, false, false);
        FRun->InitialiseDownload();
    }

    ~TWaitingSite() {
        FRun.reset();
        std::filesystem::remove_all(FFolder);
    }

    TClientData& Run() { return *FRun; }
    TDownloadClient& Client() { return FClient; }

private:
    std::string FFolder;
    TSite FSite;
    TDownloadClient FClient;
    std::unique_ptr<TClientData> FRun;
};

void Offers(benchmark::State& State, int Count) {
    // Every result is a file that could not be made, which leaves it waiting
    // and, unlike a time-out, says nothing of the server: a continue would
    // take a time-out for a stopped server and pause.
    const int SavedRetries = Retries;
    Retries = 1 << 30;
    TWaitingSite Site(Count);
    TURLData Request;
    TDownloadResult Result;
    Result.State = TDownloadState::CreateError;
    // The pool fills about four slots a pass when answers come at once.
    int Offered = 0;
    for (auto _ : State) {
        if (++Offered % 4 == 0)
            ++Site.Client().FillPass;
        if (!Site.Run().GetNextFile(Request)) {
            State.SkipWithError("no file offered");
            break;
        }
        Result.FileIndex = Request.FileIndex;
        Site.Run().FileDone(Result);
    }
    Retries = SavedRetries;
}

void BM_OfferOf100000(benchmark::State& State) {
    Offers(State, 100000);
}
BENCHMARK(BM_OfferOf100000)->Unit(benchmark::kMicrosecond);

void BM_OfferOf1000(benchmark::State& State) {
    Offers(State, 1000);
}
BENCHMARK(BM_OfferOf1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication App(argc, argv);
    return RunBenchmarksBesidePeers(argc, argv, {{"BM_OfferOf100000", "BM_OfferOf1000"}});
}
