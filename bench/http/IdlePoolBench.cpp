// CPU time a pool costs while it has nothing to do: 40 slots, 10 clients
// without work, the event loop running for 10 seconds. The program runs for
// hours like this between scheduled downloads.

#include "bench/http/HttpBenchSupport.h"
#include "engine/pool/Downloader.h"

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QTimer>

namespace httpbench {

namespace {

void BM_IdlePool(benchmark::State& state) {
    const int slotCount = static_cast<int>(state.range(0));
    const int clients = static_cast<int>(state.range(1));
    const auto period = std::chrono::seconds(state.range(2));
    double cpu = 0;
    double wall = 0;
    long offers = 0; // while idle
    for (auto _ : state) {
        TDownloader pool;
        pool.SetThreadCount(slotCount);
        for (int i = 0; i < clients; ++i) {
            TDownloadClient* client = pool.NewClient();
            client->OnGetNextFile = [&offers](TDownloadClient&, TURLData&, bool&) { ++offers; };
        }
        pool.Kick();
        // The offers of the start are not the idle pool's.
        QEventLoop settle;
        QTimer::singleShot(std::chrono::milliseconds(100), &settle, &QEventLoop::quit);
        settle.exec();
        offers = 0;
        QEventLoop loop;
        QTimer::singleShot(period, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        const double cpuStart = ProcessCpuSeconds();
        const Meter meter;
        loop.exec();
        cpu += ProcessCpuSeconds() - cpuStart;
        wall += meter.WallSeconds();
    }
    state.counters["cpu_%_of_core"] = wall > 0 ? 100 * cpu / wall : 0;
    state.counters["offers/s"] = wall > 0 ? offers / wall : 0;
}

BENCHMARK(BM_IdlePool)
    ->ArgNames({"slots", "clients", "seconds"})
    ->Args({40, 10, 10})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

} // namespace httpbench
