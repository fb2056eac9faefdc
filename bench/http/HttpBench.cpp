// Many small files from the in-process test server, at 5 and at 40 transfers
// at a time, with and without a 20 ms server delay, over HTTP and over TLS:
// through the HTTP layer (driven by the Qt event loop), through the
// connection pool (which also writes every file to disk), and through a bare
// libcurl multi loop that shares TLS sessions and DNS answers the same way,
// to see what the layers cost on top of libcurl. After the run, each layer and
// pool case is printed as a ratio of files per second to its bare peer.

#include "bench/http/HttpBenchSupport.h"
#include "bench/support/PeerRatio.h"
#include "engine/pool/Downloader.h"
#include "platform/http/HttpClient.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace httpbench {

namespace {

constexpr int kFiles = 2000;
constexpr std::size_t kFileSize = 8 * 1024;

struct Case {
    int Parallel;
    bool Delayed;
    bool Tls;
};

Case CaseOf(const benchmark::State& state) {
    return {static_cast<int>(state.range(0)), state.range(1) != 0, state.range(2) != 0};
}

testsupport::HttpTestServer& Server(bool tls) {
    static testsupport::HttpTestServer plain;
    static testsupport::HttpTestServer secure([] {
        testsupport::HttpTestServer::Options options;
        options.Tls = true;
        return options;
    }());
    static const bool routed = [] {
        for (testsupport::HttpTestServer* server : {&plain, &secure}) {
            testsupport::HttpTestResponse file =
                testsupport::HttpTestResponse::Text(std::string(kFileSize, 'f'), "image/png");
            server->Route("/f/*", file);
            file.Delay = std::chrono::milliseconds(20);
            server->Route("/slow/*", file);
        }
        platform::SetHttpExtraCaFile(secure.CaFile());
        return true;
    }();
    (void)routed;
    return tls ? secure : plain;
}

std::string FileUrl(const Case& c, int index) {
    return Server(c.Tls).Url((c.Delayed ? "/slow/" : "/f/") + std::to_string(index));
}

// Runs the application's own loop, as in the program (no polling tick),
// until it is quit, for five minutes at the most.
void RunLoop(QEventLoop& loop) {
    QTimer::singleShot(std::chrono::minutes(5), &loop, &QEventLoop::quit);
    loop.exec();
}

// Adds one iteration's figures; false, with the benchmark marked as failed,
// when not every file arrived whole.
bool Tally(benchmark::State& state, const Meter& meter, int done, int bad, Totals& totals) {
    totals.Add(meter, done);
    if (done != kFiles || bad != 0) {
        state.SkipWithError("not every file arrived whole");
        return false;
    }
    return true;
}

// All files through HttpClient, one client per concurrent transfer, each
// starting its next file from its done event.
void BM_Layer(benchmark::State& state) {
    const Case c = CaseOf(state);
    Server(c.Tls);
    Totals totals;
    for (auto _ : state) {
        int next = 0;
        int done = 0;
        int bad = 0;
        std::function<void()> quit = [] {};
        std::vector<std::unique_ptr<platform::HttpClient>> clients;
        std::vector<std::size_t> received(static_cast<std::size_t>(c.Parallel));
        const Meter meter;
        for (int i = 0; i < c.Parallel; ++i) {
            auto client = std::make_unique<platform::HttpClient>();
            platform::HttpClient* h = client.get();
            std::size_t& bytes = received[static_cast<std::size_t>(i)];
            h->OnData = [&bytes](std::string_view data) { bytes += data.size(); };
            h->OnRequestDone = [h, &bytes, &next, &done, &bad, &quit, &c] {
                if (++done == kFiles) {
                    quit();
                }
                if (h->Failure() != platform::HttpFailure::None || h->StatusCode() != 200 ||
                    bytes != kFileSize) {
                    ++bad;
                }
                if (next < kFiles) {
                    bytes = 0;
                    h->Settings.Url = FileUrl(c, next++);
                    h->Get();
                }
            };
            clients.push_back(std::move(client));
        }
        for (auto& client : clients) {
            client->Settings.Url = FileUrl(c, next++);
            client->Get();
        }
        QEventLoop loop;
        quit = [&loop] { loop.quit(); };
        if (done < kFiles) {
            RunLoop(loop);
        }
        if (!Tally(state, meter, done, bad, totals)) {
            break;
        }
    }
    totals.Report(state);
}

// All files through the connection pool with that many slots: one client
// hands out the next file whenever a slot is offered, each into a file of its
// own.
void BM_Pool(benchmark::State& state) {
    const Case c = CaseOf(state);
    Server(c.Tls);
    Totals totals;
    for (auto _ : state) {
        QTemporaryDir folder;
        const std::string prefix = folder.path().toStdString() + "/";
        int next = 0;
        int done = 0;
        int bad = 0;
        QEventLoop loop;
        const Meter meter;
        TDownloader pool;
        pool.SetThreadCount(c.Parallel);
        TDownloadClient* client = pool.NewClient();
        client->OnGetNextFile = [&](TDownloadClient&, TURLData& request, bool& found) {
            if (next < kFiles) {
                request.URL = FileUrl(c, next);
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
        pool.Kick();
        RunLoop(loop);
        if (!Tally(state, meter, done, bad, totals)) {
            break;
        }
    }
    totals.Report(state);
}

std::size_t CountBytes(char*, std::size_t size, std::size_t count, void* bytes) {
    *static_cast<std::size_t*>(bytes) += size * count;
    return size * count;
}

// The same through a bare libcurl multi loop: curl_multi_poll on this thread,
// each easy handle reused for its next file, TLS sessions and DNS answers
// shared between the handles as the HTTP layer shares them.
void BM_BareCurl(benchmark::State& state) {
    const Case c = CaseOf(state);
    const std::string caFile = Server(c.Tls).CaFile();
    Totals totals;
    for (auto _ : state) {
        CURLM* multi = curl_multi_init();
        CURLSH* share = curl_share_init();
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        std::vector<CURL*> handles;
        std::vector<std::size_t> received(static_cast<std::size_t>(c.Parallel));
        std::vector<std::string> urls(static_cast<std::size_t>(c.Parallel));
        int next = 0;
        int done = 0;
        int bad = 0;
        const Meter meter;
        auto start_file = [&](std::size_t slot) {
            CURL* easy = handles[slot];
            urls[slot] = FileUrl(c, next++);
            received[slot] = 0;
            curl_easy_setopt(easy, CURLOPT_URL, urls[slot].c_str());
            curl_multi_add_handle(multi, easy);
        };
        for (int i = 0; i < c.Parallel; ++i) {
            CURL* easy = curl_easy_init();
            curl_easy_setopt(easy, CURLOPT_PRIVATE,
                             reinterpret_cast<void*>(static_cast<std::intptr_t>(i)));
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CountBytes);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received[static_cast<std::size_t>(i)]);
            curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
            curl_easy_setopt(easy, CURLOPT_PROXY, "");
            curl_easy_setopt(easy, CURLOPT_SHARE, share);
            if (c.Tls) {
                curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
            }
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
        const bool whole = Tally(state, meter, done, bad, totals);
        for (CURL* easy : handles) {
            curl_easy_cleanup(easy);
        }
        curl_share_cleanup(share);
        curl_multi_cleanup(multi);
        if (!whole) {
            break;
        }
    }
    totals.Report(state);
}

// Each case runs many times and the median counts, so that two runs on a
// quiet machine agree within a few percent: the quick cases (a few hundred
// milliseconds, at the mercy of the scheduler) fifteen times, the delayed
// ones (seconds, set by the server's delay) three times.
void QuickCases(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"parallel", "delay20ms", "tls"});
    bench->Args({5, 0, 0})->Args({40, 0, 0});
    bench->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true);
    bench->UseRealTime()->Unit(benchmark::kMillisecond);
}

void DelayedCases(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"parallel", "delay20ms", "tls"});
    bench->Args({5, 1, 0})->Args({40, 1, 0})->Args({5, 1, 1})->Args({40, 1, 1});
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

} // namespace httpbench

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_ALL);
    QCoreApplication app(argc, argv);
    return RunBenchmarksBesidePeers(argc, argv,
                                    {{"BM_Layer", "BM_BareCurl"}, {"BM_Pool", "BM_BareCurl"}});
}
