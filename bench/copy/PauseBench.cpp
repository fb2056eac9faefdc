// How long a pause takes once many files of a large site are done, from the
// pause to the end of the run: the transfers stop and the lists are saved
// (the window's Pause and an interrupted copy program), beside a pause that
// rewrites the pages fetched so far (Pause and parse), its peer. The first
// must not grow with the pages fetched; the second does.

#include "bench/sitegen/GeneratedSite.h"
#include "bench/sitegen/SiteServer.h"
#include "bench/support/PeerRatio.h"
#include "engine/DLEngine.h"
#include "foundation/GlobalOptions.h"
#include "sites/Site.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// About 48,000 pages that link across the whole site, with few other files.
const sitegen::GeneratedSite& LinkFarm() {
    static const sitegen::GeneratedSite Site =
        sitegen::GenerateSite({.Sections = 48, .PagesPerSection = 1000, .ImagesPerSection = 2});
    return Site;
}

// Copies the link farm until Files files are done, pauses, and returns the
// seconds from the pause to the end of the run (its completion and the
// engine let go).
double PauseAfter(int Files, bool Quick) {
    const sitegen::SiteServer Server(LinkFarm(), std::chrono::milliseconds(0));
    const std::string Folder =
        (std::filesystem::temp_directory_path() / "tarnwick_pause_bench/").string();
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    SetGlobalDefaults();
    Paralel = 8;
    TSite Site(nullptr, 1);
    Site.SetName("farm");
    Site.SetFolder(Folder);
    Site.SetStartURL(Server.Url("/index.html"));
    Clock::time_point Paused{};
    {
        TDLEngine Engine;
        Engine.SetThreadCount(8);
        QEventLoop Loop;
        Engine.OnSiteDone = [&](TDLEngine&, TClientData&) { Loop.quit(); };
        QTimer Check;
        QObject::connect(&Check, &QTimer::timeout, [&] {
            if (Engine.GetClientCount() == 0 || Engine.GetClient(0)->FetchedCount < Files)
                return;
            Check.stop();
            Paused = Clock::now();
            if (Quick)
                Engine.QuickPauseAll();
            else
                Engine.PauseAndParseAll();
        });
        Check.start(5);
        Engine.AddSite(Site, TSiteAction::Strip, false, false);
        Loop.exec();
    }
    const double Seconds = std::chrono::duration<double>(Clock::now() - Paused).count();
    std::filesystem::remove_all(Folder);
    return Seconds;
}

void BM_QuickPause(benchmark::State& State) {
    for (auto _ : State)
        State.SetIterationTime(PauseAfter(static_cast<int>(State.range(0)), true));
}
BENCHMARK(BM_QuickPause)
    ->Arg(10000)
    ->Arg(40000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_PauseAndParse(benchmark::State& State) {
    for (auto _ : State)
        State.SetIterationTime(PauseAfter(static_cast<int>(State.range(0)), false));
}
BENCHMARK(BM_PauseAndParse)
    ->Arg(10000)
    ->Arg(40000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication App(argc, argv);
    return RunBenchmarksBesidePeers(argc, argv, {{"BM_QuickPause", "BM_PauseAndParse"}});
}
