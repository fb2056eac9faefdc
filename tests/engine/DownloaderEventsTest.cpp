// Owners act from inside the pool's events: they free the pool or their
// client, kick it, abort, resize. The pool must survive each of these in
// each event, and hand every file out exactly once.

#include "engine/pool/Downloader.h"
#include "foundation/Logging.h"
#include "platform/ReadFile.h"
#include "tests/engine/PoolFeeder.h"
#include "tests/support/EventLoop.h"
#include "tests/support/HttpTestServer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using testsupport::Addresses;
using testsupport::HttpTestRequest;
using testsupport::HttpTestResponse;
using testsupport::HttpTestServer;
using testsupport::PoolFeeder;
using testsupport::RunEventLoopFor;
using testsupport::RunEventLoopUntil;
using namespace std::chrono_literals;

namespace {

// Each file's body names its path, several blocks long.
void RouteFiles(HttpTestServer& server) {
    // Because the path is part of the body, a transfer stored under another file's index shows up
    // as a content mismatch.
    server.Route("/f/*", [](const HttpTestRequest& request) {
        return HttpTestResponse::Text(request.Path + std::string(60000, '.'), "image/png");
    });
}

// Has to build the same text as the handler in RouteFiles, or the comparison of successful
// downloads fails.
std::string BodyOf(const std::string& path) {
    return path + std::string(60000, '.');
}

// Every file of the feeder was reported once, under its own index, and its
// file holds its own body.
void ExpectEachFileOnce(const PoolFeeder& feeder, const std::string& prefix, bool allSucceed) {
    // Counting by index tells a lost file from a doubled one: with three addresses, reports for 0,
    // 1 and 1 leave two keys where three are expected, and a count of 2 for file 1.
    std::map<int, int> reports;
    for (const TDownloadResult& result : feeder.Results) {
        ++reports[result.FileIndex];
        if (result.State == TDownloadState::Success) {
            EXPECT_EQ(platform::ReadFileBytes(feeder.FileName(result.FileIndex)),
                      BodyOf(prefix + std::to_string(result.FileIndex)))
                << result.FileIndex;
        } else {
            // A file that did not succeed still counts as reported; it is a failure only where the
            // caller expects no aborted transfers.
            EXPECT_FALSE(allSucceed) << result.FileIndex << " " << DownloadStateName(result.State);
        }
    }
    EXPECT_EQ(reports.size(), feeder.Urls.size());
    for (const auto& [index, count] : reports) {
        EXPECT_EQ(count, 1) << "file " << index;
    }
}

using InsideCase = std::tuple<std::string, std::string>; // event, action

class OwnerInsideEvents : public ::testing::TestWithParam<InsideCase> {};

// Performs one action from inside one event while two clients share two slots, then checks what
// each client was told. The second client is never acted on, so unless the pool itself is freed it
// must get all its files.
TEST_P(OwnerInsideEvents, LeaveThePoolWhole) {
    const auto& [event, action] = GetParam();
    HttpTestServer server;
    RouteFiles(server);
    // Held by pointer so that a handler can destroy the pool in the middle of its own event; both
    // feeders then outlive it.
    auto pool = std::make_unique<TDownloader>();
    pool->SetThreadCount(2);
    PoolFeeder subject(*pool, Addresses(server, "/f/s", 4));
    PoolFeeder other(*pool, Addresses(server, "/f/o", 3));
    TDownloadClient* client = subject.Client;

    bool acted = false;
    std::size_t resultsWhenActed = 0;
    auto act = [&] {
        if (acted) {
            return;
        }
        // Set before the action runs, because a kick, an abort or a resize can raise the same
        // event again and would otherwise act a second time from within itself.
        acted = true;
        // Taken before the action, so that results arriving after the pool or the client is gone
        // can be told from earlier ones.
        resultsWhenActed = subject.Results.size();
        if (action == "FreePool") {
            pool.reset();
        } else if (action == "RemoveClient") {
            pool->RemoveClient(client);
        } else if (action == "Kick") {
            pool->Kick();
        } else if (action == "AbortClient") {
            client->Abort();
        } else if (action == "Resize") {
            // Shrinks and grows again within one event, starting from two slots, so the pool has
            // to settle on the later request although the earlier one may still be waiting for
            // busy slots.
            pool->SetThreadCount(1);
            pool->SetThreadCount(3);
        }
    };
    if (event == "done") {
        client->OnFileDone = [&](TDownloadClient&, const TDownloadResult& result) {
            // This handler replaces the one in place, so it has to record the result itself. It
            // does so before acting, or the count taken in act would miss this file.
            subject.Results.push_back(result);
            act();
        };
    } else if (event == "progress") {
        client->OnProgress = [&](TDownloadClient&, int) {
            if (subject.Next >= 2) {
                act();
            }
        };
    } else if (event == "offer") {
        // Copied into the new handler by value, since this local is gone by the time the event
        // loop makes the offer.
        auto offer = client->OnGetNextFile;
        client->OnGetNextFile = [&, offer](TDownloadClient& c, TURLData& request, bool& found) {
            // The offer is answered first, so the action strikes when the request is filled in but
            // the pool has not yet got control back.
            offer(c, request, found);
            if (subject.Next >= 2) {
                act();
            }
        };
    } else if (event == "slotcount") {
        client->OnSlotCount = [&](TDownloadClient&) {
            if (subject.Next >= 2) {
                act();
            }
        };
    } else {
        // This event belongs to the pool, so a slot change caused by either client can trigger the
        // action once the subject's Next has reached 2.
        pool->OnSlotChange = [&](TDownloader&, int) {
            if (subject.Next >= 2) {
                act();
            }
        };
    }

    ASSERT_TRUE(RunEventLoopUntil([&] { return acted; }));
    if (action == "FreePool") {
        // Gives late events time to show up. The return is needed because the checks below use the
        // pool, which no longer exists.
        RunEventLoopFor(200ms);
        EXPECT_EQ(subject.Results.size(), resultsWhenActed);
        return;
    }
    ASSERT_TRUE(other.WaitForResults(3));
    ExpectEachFileOnce(other, "/f/o", true);
    if (action == "RemoveClient") {
        RunEventLoopFor(100ms);
        EXPECT_EQ(subject.Results.size(), resultsWhenActed);
        EXPECT_EQ(pool->Clients().Count(), 1);
        return;
    }
    ASSERT_TRUE(subject.WaitForResults(4));
    // Four results are already in; the extra time would reveal a fifth, that is, a file reported
    // twice.
    RunEventLoopFor(50ms);
    ExpectEachFileOnce(subject, "/f/s", action != "AbortClient");
}

// Makes 25 cases with names such as done_FreePool. The strings must match the branches in the
// test: an event without its own branch runs as slotchange, and an unknown action does nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, OwnerInsideEvents,
    ::testing::Combine(::testing::Values("done", "progress", "offer", "slotcount", "slotchange"),
                       ::testing::Values("FreePool", "RemoveClient", "Kick", "AbortClient",
                                         "Resize")),
    [](const auto& info) { return std::get<0>(info.param) + "_" + std::get<1>(info.param); });

// A pass that an offer's handler starts (a kick, a client removed) comes
// after the running pass: the slot being offered is never handed out twice.
TEST(Downloader, KickInsideAnOfferHandsNoSlotOutTwice) {
    HttpTestServer server;
    RouteFiles(server);
    TDownloader pool;
    pool.SetThreadCount(2);
    PoolFeeder feeder(pool, Addresses(server, "/f/", 3));
    auto offer = feeder.Client->OnGetNextFile;
    int offers = 0;
    feeder.Client->OnGetNextFile = [&, offer](TDownloadClient& c, TURLData& request, bool& found) {
        ++offers;
        if (offers == 1) {
            // Leaves the slot without work, so that the kick in the second offer has a waiting
            // slot to act on.
            return; // nothing yet: the pool now waits for a kick
        }
        if (offers == 2) {
            pool.Kick(); // new work came up while answering
        }
        offer(c, request, found);
    };
    ASSERT_TRUE(feeder.WaitForResults(3));
    RunEventLoopFor(50ms);
    ExpectEachFileOnce(feeder, "/f/", true);
    EXPECT_NE(GetLog().LastMessage().rfind("Exception filling thread", 0), 0u);
}

TEST(Downloader, ClientRemovedInsideItsOwnOfferHandsNoSlotOutTwice) {
    HttpTestServer server;
    RouteFiles(server);
    TDownloader pool;
    // A run that ends when offered a slot, freed by its owner right there.
    TDownloadClient* ending = pool.NewClient();
    // The client is gone once RemoveClient returns, so the handler does not touch its argument
    // again.
    ending->OnGetNextFile = [&](TDownloadClient& c, TURLData&, bool&) { pool.RemoveClient(&c); };
    PoolFeeder first(pool, {server.Url("/f/first0")});
    PoolFeeder second(pool, {server.Url("/f/second0")});
    ASSERT_TRUE(first.WaitForResults(1));
    ASSERT_TRUE(second.WaitForResults(1));
    RunEventLoopFor(50ms);
    ExpectEachFileOnce(first, "/f/first", true);
    ExpectEachFileOnce(second, "/f/second", true);
    EXPECT_EQ(pool.Clients().Count(), 2);
}

} // namespace
