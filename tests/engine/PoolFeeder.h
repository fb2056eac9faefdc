/*
 * Feeds a download pool from a fixed list of addresses: the pool pulls requests through one
 * callback and hands results back through another, while the test waits in the event loop until
 * enough have arrived. Both callbacks hold the feeder's own address, so it must stay where it was
 * constructed for as long as the pool may call them.
 */
#pragma once

#include "engine/pool/Downloader.h"
#include "tests/support/EventLoop.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempHome.h"

#include <string>
#include <vector>

namespace testsupport {

// The addresses prefix0, prefix1, ... on the server.
inline std::vector<std::string> Addresses(const HttpTestServer& server, const std::string& prefix,
                                          int count) {
    std::vector<std::string> urls;
    for (int i = 0; i < count; ++i) {
        urls.push_back(server.Url(prefix + std::to_string(i)));
    }
    return urls;
}

// A client of a pool that hands out a fixed list of addresses, one file each,
// and records the results in the order they come.
struct PoolFeeder {
    PoolFeeder(TDownloader& pool, std::vector<std::string> urls)
        : Pool(pool), Urls(std::move(urls)), Folder(MakeTempFolder("pool")) {
        Client = pool.NewClient();
        Client->OnGetNextFile = [this](TDownloadClient&, TURLData& request, bool& found) {
            // Counts calls after the list ran out too; those leave found as the pool passed it.
            ++Offers;
            if (Next < Urls.size()) {
                request.URL = Urls[Next];
                request.FileName = FileName(Next);
                request.FileIndex = static_cast<int>(Next);
                // Runs before Next moves on, so a test can change the request just filled in while
                // Next is still its index.
                if (Prepare) {
                    Prepare(request);
                }
                ++Next;
                found = true;
            }
        };
        Client->OnFileDone = [this](TDownloadClient&, const TDownloadResult& result) {
            Results.push_back(result);
        };
    }

    std::string FileName(std::size_t index) const { return Folder + std::to_string(index); }

    // More results than count also satisfy the wait, so an exact number has to be checked on
    // Results.
    bool WaitForResults(std::size_t count,
                        std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        return RunEventLoopUntil([&] { return Results.size() >= count; }, limit);
    }

    TDownloader& Pool;
    TDownloadClient* Client = nullptr;
    std::vector<std::string> Urls;
    std::string Folder;
    std::size_t Next = 0;
    int Offers = 0;
    std::function<void(TURLData&)> Prepare;
    std::vector<TDownloadResult> Results;
};

} // namespace testsupport
