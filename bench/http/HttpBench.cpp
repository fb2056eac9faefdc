// Many small files from the in-process test server, at 5 and at 40 transfers
// at a time, with and without a 20 ms server delay: through the HTTP layer
// (driven by the Qt event loop), through the connection pool (which also
// writes every file to disk), and through a bare libcurl multi loop, to see
// what the layers cost on top of libcurl.

#include "bench/support/PeerRatio.h"
#include "engine/Downloader.h"
#include "platform/http/HttpClient.h"
#include "tests/support/HttpTestServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 2000;
constexpr std::size_t kFileSize = 8 * 1024;

testsupport::HttpTestServer& Server() {
    static testsupport::HttpTestServer server;
    static const bool routed = [] {
        testsupport::HttpTestResponse file =
            testsupport::HttpTestResponse::Text(std::string(kFileSize, 'f'), "image/png");
        server.Route("/f/*", file);
        file.Delay = std::chrono::milliseconds(20);
        server.Route("/slow/*", file);
        return true;
    }();
    (void)routed;
    return server;
}

std::string FileUrl(bool delayed, int index) {
    return Server().Url((delayed ? "/slow/" : "/f/") + std::to_string(index));
}

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void Report(benchmark::State& state, double cpu, int files) {
    state.counters["files/s"] =
        benchmark::Counter(static_cast<double>(files), benchmark::Counter::kIsRate);
    state.counters["cpu_us/file"] = cpu * 1e6 / files;
}

// Runs the application's own loop, as in the program (no polling tick),
// until it is quit, for five minutes at the most.
void RunLoop(QEventLoop& loop) {
    QTimer::singleShot(std::chrono::minutes(5), &loop, &QEventLoop::quit);
    loop.exec();
}

// Adds one iteration's figures; false, with the benchmark marked as failed,
// when not every file arrived whole.
bool Tally(benchmark::State& state, double start, int done, int bad, double& cpu, int& total) {
    cpu += ThreadCpuSeconds() - start;
    total += done;
    if (done != kFiles || bad != 0) {
        state.SkipWithError("not every file arrived whole");
        return false;
    }
    return true;
}

// All files through HttpClient, one client per concurrent transfer, each
// starting its next file from its done event.
void BM_Layer(benchmark::State& state) {
    const int parallel = static_cast<int>(state.range(0));
    const bool delayed = state.range(1) != 0;
    Server();
    double cpu = 0;
    int total = 0;
    for (auto _ : state) {
        int next = 0;
        int done = 0;
        int bad = 0;
        std::function<void()> quit = [] {};
        std::vector<std::unique_ptr<platform::HttpClient>> clients;
        std::vector<std::size_t> received(static_cast<std::size_t>(parallel));
        const double start = ThreadCpuSeconds();
        for (int i = 0; i < parallel; ++i) {
            auto client = std::make_unique<platform::HttpClient>();
            platform::HttpClient* c = client.get();
            std::size_t& bytes = received[static_cast<std::size_t>(i)];
            c->OnData = [&bytes](std::string_view data) { bytes += data.size(); };
            c->OnRequestDone = [c, &bytes, &next, &done, &bad, &quit, delayed] {
                if (++done == kFiles) {
                    quit();
                }
                if (c->Failure() != platform::HttpFailure::None || c->StatusCode() != 200 ||
                    bytes != kFileSize) {
                    ++bad;
                }
                if (next < kFiles) {
                    bytes = 0;
                    c->Settings.Url = FileUrl(delayed, next++);
                    c->Get();
                }
            };
            clients.push_back(std::move(client));
        }
        for (auto& client : clients) {
            client->Settings.Url = FileUrl(delayed, next++);
            client->Get();
        }
        QEventLoop loop;
        quit = [&loop] { loop.quit(); };
        if (done < kFiles) {
            RunLoop(loop);
        }
        if (!Tally(state, start, done, bad, cpu, total)) {
            break;
        }
    }
    Report(state, cpu, total);
}

// All files through the connection pool with that many slots: one client
// hands out the next file whenever a slot is offered, each into a file of its
// own.
void BM_Pool(benchmark::State& state) {
    const int parallel = static_cast<int>(state.range(0));
    const bool delayed = state.range(1) != 0;
    Server();
    double cpu = 0;
    int total = 0;
    for (auto _ : state) {
        QTemporaryDir folder;
        const std::string prefix = folder.path().toStdString() + "/";
        int next = 0;
        int done = 0;
        int bad = 0;
        QEventLoop loop;
        const double start = ThreadCpuSeconds();
        TDownloader pool;
        pool.SetThreadCount(parallel);
        TDownloadClient* client = pool.NewClient();
        client->OnGetNextFile = [&](TDownloadClient&, TURLData& request, bool& found) {
            if (next < kFiles) {
                request.URL = FileUrl(delayed, next);
                request.FileName = prefix + std::to_string(next);
                request.FileIndex = next++;
                found = true;
            }
        };
        client->OnFileDone = [&](TDownloadClient&, const TDownloadResult& result) {
            if (result.State != TDownloadState::Success ||
                result.ContentLength != static_cast<std::int64_t>(kFileSize)) {
                ++bad;
            }
            if (++done == kFiles) {
                loop.quit();
            }
        };
        RunLoop(loop);
        if (!Tally(state, start, done, bad, cpu, total)) {
            break;
        }
    }
    Report(state, cpu, total);
}

std::size_t CountBytes(char*, std::size_t size, std::size_t count, void* bytes) {
    *static_cast<std::size_t*>(bytes) += size * count;
    return size * count;
}

// The same through a bare libcurl multi loop: curl_multi_poll on this thread,
// each easy handle reused for its next file.
void BM_BareCurl(benchmark::State& state) {
    const int parallel = static_cast<int>(state.range(0));
    const bool delayed = state.range(1) != 0;
    Server();
    double cpu = 0;
    int total = 0;
    for (auto _ : state) {
        CURLM* multi = curl_multi_init();
        std::vector<CURL*> handles;
        std::vector<std::size_t> received(static_cast<std::size_t>(parallel));
        std::vector<std::string> urls(static_cast<std::size_t>(parallel));
        int next = 0;
        int done = 0;
        int bad = 0;
        const double start = ThreadCpuSeconds();
        auto start_file = [&](std::size_t slot) {
            CURL* easy = handles[slot];
            urls[slot] = FileUrl(delayed, next++);
            received[slot] = 0;
            curl_easy_setopt(easy, CURLOPT_URL, urls[slot].c_str());
            curl_multi_add_handle(multi, easy);
        };
        for (int i = 0; i < parallel; ++i) {
            CURL* easy = curl_easy_init();
            curl_easy_setopt(easy, CURLOPT_PRIVATE,
                             reinterpret_cast<void*>(static_cast<std::intptr_t>(i)));
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CountBytes);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received[static_cast<std::size_t>(i)]);
            curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
            curl_easy_setopt(easy, CURLOPT_PROXY, "");
            handles.push_back(easy);
            start_file(static_cast<std::size_t>(i));
        }
        int running = 0;
        while (done < kFiles) {
            curl_multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg != CURLMSG_DONE) {
                    continue;
                }
                char* slotText = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &slotText);
                const auto slot =
                    static_cast<std::size_t>(reinterpret_cast<std::intptr_t>(slotText));
                long status = 0;
                curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &status);
                if (message->data.result != CURLE_OK || status != 200 ||
                    received[slot] != kFileSize) {
                    ++bad;
                }
                ++done;
                curl_multi_remove_handle(multi, message->easy_handle);
                if (next < kFiles) {
                    start_file(slot);
                }
            }
            if (done < kFiles) {
                curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
            }
        }
        const bool whole = Tally(state, start, done, bad, cpu, total);
        for (CURL* easy : handles) {
            curl_easy_cleanup(easy);
        }
        curl_multi_cleanup(multi);
        if (!whole) {
            break;
        }
    }
    Report(state, cpu, total);
}

// Each case runs many times and the median counts, so that two runs on a
// quiet machine agree within a few percent: the quick cases (a few hundred
// milliseconds, at the mercy of the scheduler) fifteen times, the delayed
// ones (seconds, set by the server's delay) three times.
void QuickCases(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"parallel", "delay20ms"});
    bench->Args({5, 0})->Args({40, 0});
    bench->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true);
    bench->UseRealTime()->Unit(benchmark::kMillisecond);
}

void DelayedCases(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"parallel", "delay20ms"});
    bench->Args({5, 1})->Args({40, 1});
    bench->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
    bench->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Layer)->Apply(QuickCases);
BENCHMARK(BM_Pool)->Apply(QuickCases);
BENCHMARK(BM_BareCurl)->Apply(QuickCases);
BENCHMARK(BM_Layer)->Apply(DelayedCases);
BENCHMARK(BM_Pool)->Apply(DelayedCases);
BENCHMARK(BM_BareCurl)->Apply(DelayedCases);

} // namespace

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_ALL);
    QCoreApplication app(argc, argv);
    return RunBenchmarksBesidePeers(argc, argv,
                                    {{"BM_Layer", "BM_BareCurl"}, {"BM_Pool", "BM_BareCurl"}});
}
