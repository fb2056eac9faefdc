// The content panel filling its three grids from a site's file list: a list
// of 100,000 records beside one of 1,000, reported as time per record, so
// the two show whether filling stays linear.
#include "foundation/GlobalLocations.h"
#include "sites/DiskFileList.h"
#include "sites/HeldRecord.h"
#include "sites/Site.h"
#include "sites/SiteList.h"
#include "ui/browser/BrowserControl.h"
#include "ui/content/ContentArea.h"
#include "ui/content/PanelBack.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// A site whose list has Records records over a few dozen stored files, some
// of them new and some failed, as a site run leaves it.
TSite* MakeSite(TSiteList& Sites, const std::string& Folder, int Records) {
    std::filesystem::create_directories(Folder + "Siteloom");
    TSite* Site = Sites.AddSite();
    Site->SetFolder(Folder);
    TDiskFileList List("", Folder);
    const char* Types[] = {"text/html", "image/jpeg", "image/png", "text/css", "video/mp4"};
    for (int I = 0; I < 40; ++I) {
        std::ofstream(Folder + "f" + std::to_string(I) + ".html") << "x";
    }
    for (int I = 0; I < Records; ++I) {
        const std::string Name = "f" + std::to_string(I % 40) + ".html";
        const int At = List.AddFile("http://site.test/p" + std::to_string(I), "", Folder + Name, 1,
                                    0, 0, 0, "", 0);
        THeldRecord Item(List, At);
        Item->SetStatus(I % 17 == 0 ? TDownloadState::Failed : TDownloadState::Success);
        Item->SetFileType(Types[I % 5]);
        Item->SetNewFile(I % 3 == 0);
        Item->SetFileDate(46000.0 + I % 365);
    }
    List.SaveToFile(Folder + "Siteloom/FileList.cfg");
    return Site;
}

void BM_FillGrids(benchmark::State& State) {
    const int Records = static_cast<int>(State.range(0));
    QTemporaryDir Temp;
    DataFolder = Temp.path().toStdString() + "/";
    GlobalsFileName = DataFolder + "Globals.dat";
    TSiteList Sites;
    TSite* Site = MakeSite(Sites, DataFolder + "site/", Records);
    TContentArea Area;
    TPanelBack Panel;
    // Filling needs no browser: none is made.
    Panel.BrowserFactory = [](QWidget*) { return std::unique_ptr<TBrowserControl>(); };
    HandToPanel(Area, Panel);
    Panel.ShowSite(Site, false, false, ntSiteTree);
    while (Panel.FileListLoading()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    for (auto _ : State) {
        Panel.FillGrids();
    }
    State.counters["per_record"] = benchmark::Counter(
        Records, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FillGrids)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication Application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
