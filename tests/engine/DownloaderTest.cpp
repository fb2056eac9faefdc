/*
 * Drives download pools against a local HTTP server and checks which files, states, events and log
 * messages come out. A PoolFeeder adds a client that answers the pool's offers with addresses and
 * collects the results; tests swap its handlers to watch or disturb single steps. Transfers
 * advance only while the event loop runs, so tests set up first and then wait for a condition.
 * Routes that stall keep slots busy for as long as a test needs them. A table of cases at the end
 * covers which servers receive a login.
 */
#include "engine/pool/Downloader.h"
#include "foundation/Logging.h"
#include "platform/ReadFile.h"
#include "tests/engine/PoolFeeder.h"
#include "tests/support/EventLoop.h"
#include "tests/support/HttpTestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using testsupport::Addresses;
using testsupport::HttpTestResponse;
using testsupport::HttpTestServer;
using testsupport::PoolFeeder;
using testsupport::RunEventLoopUntil;
using namespace std::chrono_literals;

namespace {

// A transfer to such a route stays open until something on the client side ends it, such as an
// abort or the time-out.
HttpTestResponse Stalling() {
    HttpTestResponse r;
    r.Stall = true;
    return r;
}

int BusySlots(const TDownloader& pool) {
    int busy = 0;
    for (int i = 0; i < pool.GetThreadCount(); ++i) {
        busy += pool.Threads(i)->IsBusy() ? 1 : 0;
    }
    return busy;
}

// A pool whose one client keeps Files transfers hanging on a server that
// never answers.
struct StalledTransfers {
    // The route and the slots are in place before the feeder brings in work. There must be at
    // least as many slots as files: with two slots for three files, Started would wait for a third
    // busy slot that cannot come.
    StalledTransfers(int slotCount, int files) {
        Server.Route("/stall/*", Stalling());
        Pool.SetThreadCount(slotCount);
        Feeder = std::make_unique<PoolFeeder>(Pool, Addresses(Server, "/stall/", files));
        Files = files;
    }
    bool Started() {
        return RunEventLoopUntil([&] { return BusySlots(Pool) == Files; });
    }

    // Members are destroyed in reverse order, so the feeder goes before the pool it refers to, and
    // the pool before the server its transfers hang on.
    HttpTestServer Server;
    TDownloader Pool;
    std::unique_ptr<PoolFeeder> Feeder;
    int Files = 0;
};

// Every slot a client lists points back at it, and every busy slot of the
// client is listed.
void ExpectSlotListsAgree(const TDownloader& pool, const TDownloadClient& client) {
    // The set drops duplicates, so a slot listed twice shows as a difference in size: a list of 0,
    // 1, 1 gives 2 against a count of 3.
    std::set<int> listed(client.Slots.List().begin(), client.Slots.List().end());
    EXPECT_EQ(static_cast<int>(listed.size()), client.Slots.Count());
    EXPECT_EQ(client.SlotCount, client.Slots.Count());
    for (int i = 0; i < pool.GetThreadCount(); ++i) {
        const TThread& slot = *pool.Threads(i);
        // Compares both ways at once: a listed slot that is idle or belongs to another client
        // fails, and so does a busy slot of this client that is not listed.
        EXPECT_EQ(listed.contains(i), slot.IsBusy() && slot.Client == &client) << "slot " << i;
    }
}

TEST(Downloader, FetchesEveryFileOnceWithinItsSlots) {
    HttpTestServer server;
    server.Route("/f/*", HttpTestResponse::Text("content", "image/png"));
    TDownloader pool;
    pool.SetThreadCount(5);
    PoolFeeder feeder(pool, Addresses(server, "/f/", 30));
    int mostSlots = 0;
    feeder.Client->OnSlotCount = [&](TDownloadClient& c) {
        // The peak is checked for equality with 5 later, which shows both that the limit held and
        // that all the slots were in use at one time.
        mostSlots = std::max(mostSlots, c.SlotCount);
    };
    ASSERT_TRUE(feeder.WaitForResults(30));
    std::set<int> indexes;
    for (const TDownloadResult& result : feeder.Results) {
        EXPECT_EQ(result.State, TDownloadState::Success);
        EXPECT_EQ(result.StatusCode, 200);
        EXPECT_EQ(result.ContentType, "image/png");
        EXPECT_EQ(result.ContentLength, 7);
        indexes.insert(result.FileIndex);
        EXPECT_EQ(platform::ReadFileBytes(feeder.FileName(result.FileIndex)), "content");
    }
    EXPECT_EQ(indexes.size(), 30u);
    EXPECT_EQ(server.RequestCount(), 30u);
    EXPECT_EQ(mostSlots, 5);
    // The body "content" has 7 bytes, so both the client's and the pool's totals must come to 210.
    EXPECT_EQ(feeder.Client->BytesReceived, 30 * 7);
    EXPECT_EQ(pool.BytesReceived, 30 * 7);
    // The lists are compared once the client has given back its last slot, a point that the
    // arrival of the last result does not by itself guarantee.
    RunEventLoopUntil([&] { return feeder.Client->SlotCount == 0; });
    ExpectSlotListsAgree(pool, *feeder.Client);
}

TEST(Downloader, SlotCountBelowOneIsIgnoredAndFortyComeInOneCall) {
    TDownloader pool;
    int countChanges = 0;
    // Raised once for each slot added: growing from 1 to 40 gives 39 calls, and the ignored
    // request for 0 gives none.
    pool.OnSlotCountChange = [&](TDownloader&) { ++countChanges; };
    EXPECT_EQ(pool.GetThreadCount(), 1);
    pool.SetThreadCount(0);
    EXPECT_EQ(pool.GetThreadCount(), 1);
    pool.SetThreadCount(40);
    EXPECT_EQ(pool.GetThreadCount(), 40);
    EXPECT_EQ(countChanges, 39);
    // With no slot busy, the shrink takes effect before the call returns.
    pool.SetThreadCount(2);
    EXPECT_EQ(pool.GetThreadCount(), 2);
}

TEST(Downloader, ShrinkWaitsForBusySlotsAndRemovesThemFromTheEnd) {
    StalledTransfers stalled(5, 5);
    ASSERT_TRUE(stalled.Started());
    TDownloader& pool = stalled.Pool;
    PoolFeeder& feeder = *stalled.Feeder;

    // All five slots are busy, so the new count is only remembered; one slot goes each time a
    // transfer ends, until three are left.
    pool.SetThreadCount(3);
    EXPECT_EQ(pool.GetThreadCount(), 5);
    // Kept as a pointer because its index changes: aborting slot 3 moves it from 4 to 3, and
    // aborting slot 1 then moves it from 3 to 1. The client's list of slot numbers has to follow
    // each move.
    TThread* last = pool.Threads(4);
    pool.AbortThread(3);
    ASSERT_TRUE(RunEventLoopUntil([&] { return pool.GetThreadCount() == 4; }));
    EXPECT_EQ(pool.Threads(3), last); // the last slot took the freed place
    ExpectSlotListsAgree(pool, *feeder.Client);

    pool.AbortThread(1);
    ASSERT_TRUE(RunEventLoopUntil([&] { return pool.GetThreadCount() == 3; }));
    EXPECT_EQ(pool.Threads(1), last);
    EXPECT_EQ(BusySlots(pool), 3);
    ExpectSlotListsAgree(pool, *feeder.Client);
    // Only the two aborted transfers were reported; the three that remain were moved or left alone
    // without being interrupted.
    EXPECT_EQ(feeder.Results.size(), 2u);
    EXPECT_EQ(feeder.Results[0].State, TDownloadState::Aborted);
}

TEST(Downloader, ServesClientsByPriorityThenInTheOrderAdded) {
    HttpTestServer server;
    server.Route("/f/*", HttpTestResponse::Text("x"));
    TDownloader pool;
    std::vector<std::string> order;
    // Adds a client with a single file. As the pool has one slot, the order in which files end is
    // the order in which clients were served.
    auto feed = [&](const std::string& name) {
        auto feeder =
            std::make_unique<PoolFeeder>(pool, std::vector<std::string>{server.Url("/f/" + name)});
        // The name is captured by value because the argument is a temporary that is gone before
        // the file ends.
        feeder->Client->OnFileDone = [&order, name](TDownloadClient&, const TDownloadResult&) {
            order.push_back(name);
        };
        return feeder;
    };
    // Nothing runs before the event loop does: all three wait for the slot.
    auto first = feed("first");
    auto second = feed("second");
    auto urgent = feed("urgent");
    // Changing the priority after the client was added moves it ahead of the two earlier ones,
    // whose order between themselves stays as it was.
    urgent->Client->SetPriority(0);
    ASSERT_TRUE(RunEventLoopUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<std::string>{"urgent", "first", "second"}));
    ASSERT_EQ(pool.Clients().Count(), 3);
    EXPECT_EQ(pool.Clients()[0], urgent->Client);
    EXPECT_EQ(pool.Clients()[1], first->Client);
    EXPECT_EQ(pool.Clients()[2], second->Client);
}

TEST(Downloader, IdleSlotsWaitUntilKicked) {
    TDownloader pool;
    pool.SetThreadCount(3);
    PoolFeeder feeder(pool, {});
    // Offers are compared with this starting count, so the test does not depend on what adding the
    // client did. Each of the three slots is then offered once by the pass and once more by the
    // kick.
    const int before = feeder.Offers;
    pool.FillThreads();
    EXPECT_TRUE(pool.SlotWaiting());
    EXPECT_EQ(feeder.Offers, before + 3);
    pool.Kick();
    EXPECT_EQ(feeder.Offers, before + 6);
}

TEST(Downloader, KickDoesNothingWhenNoSlotFoundNothing) {
    HttpTestServer server;
    server.Route("/stall/*", Stalling());
    TDownloader pool;
    PoolFeeder feeder(pool, Addresses(server, "/stall/", 1));
    // Runs a pass directly, without the event loop. The only slot takes the only file, so no slot
    // is left waiting and the kick has nobody to ask.
    pool.FillThreads();
    EXPECT_FALSE(pool.SlotWaiting());
    const int before = feeder.Offers;
    pool.Kick();
    EXPECT_EQ(feeder.Offers, before);
}

TEST(Downloader, RemovingAClientAbortsItsTransfersWithoutTellingIt) {
    StalledTransfers stalled(2, 2);
    TDownloader& pool = stalled.Pool;
    int doneCalls = 0;
    // Counts calls that must not come: the owner who removes a client gets no report of the
    // transfers this ends.
    stalled.Feeder->Client->OnFileDone = [&](TDownloadClient&, const TDownloadResult&) {
        ++doneCalls;
    };
    ASSERT_TRUE(stalled.Started());
    pool.RemoveClient(stalled.Feeder->Client);
    // Checked without running the event loop in between, so the transfers must have ended and the
    // slots must be free by the time RemoveClient returns.
    EXPECT_EQ(BusySlots(pool), 0);
    EXPECT_EQ(pool.Clients().Count(), 0);
    EXPECT_EQ(doneCalls, 0);
    EXPECT_EQ(pool.Threads(0)->HTTP.DownloadState(), TDownloadState::Aborted);
    EXPECT_EQ(pool.Threads(0)->Client, nullptr);
}

TEST(Downloader, ClientAbortEndsAllItsTransfers) {
    StalledTransfers stalled(3, 3);
    ASSERT_TRUE(stalled.Started());
    PoolFeeder& feeder = *stalled.Feeder;
    feeder.Client->Abort();
    // The event loop has not run since the abort, so all three results must have been delivered
    // from within the call.
    ASSERT_EQ(feeder.Results.size(), 3u);
    for (const TDownloadResult& result : feeder.Results) {
        EXPECT_EQ(result.State, TDownloadState::Aborted);
        // An aborted transfer is reported with 404, although the server never answered; the state
        // tells it from a real 404.
        EXPECT_EQ(result.StatusCode, 404);
    }
    EXPECT_EQ(feeder.Client->SlotCount, 0);
}

TEST(Downloader, ProxySetBeforeTheSlotsGrowAppliesToNewSlots) {
    HttpTestServer server;
    server.Route("/p/*", HttpTestResponse::Text("through the proxy"));
    TDownloader pool;
    // Set while the pool has one slot. The two slots added afterwards have to take over the same
    // proxy, and six files give them work to show it.
    pool.SetProxy("127.0.0.1");
    pool.SetProxyPort(std::to_string(server.Port()));
    pool.SetThreadCount(3);
    std::vector<std::string> urls;
    for (int i = 0; i < 6; ++i) {
        urls.push_back("http://files.example.com/p/" + std::to_string(i));
    }
    PoolFeeder feeder(pool, urls);
    ASSERT_TRUE(feeder.WaitForResults(6));
    for (const TDownloadResult& result : feeder.Results) {
        EXPECT_EQ(result.State, TDownloadState::Success);
    }
    for (const auto& request : server.Requests()) {
        // A request sent through an HTTP proxy names the whole address in its request line, while
        // a direct one would carry only the path. That tells the two apart here.
        EXPECT_EQ(request.Target.rfind("http://files.example.com/p/", 0), 0u) << request.Target;
    }
}

TEST(Downloader, RelocationIsPassedOnAndEndsTheFile) {
    HttpTestServer server;
    server.Route("/moved", HttpTestResponse::Redirect(302, "/target"));
    server.Route("/target", HttpTestResponse::Text("target"));
    TDownloader pool;
    PoolFeeder feeder(pool, {server.Url("/moved")});
    std::vector<std::pair<int, std::string>> relocations;
    // Records the slot along with the new address; the pool has a single slot, so the number must
    // be 0.
    feeder.Client->OnRelocation = [&](TDownloadClient&, int slot, const std::string& url) {
        relocations.emplace_back(slot, url);
    };
    ASSERT_TRUE(feeder.WaitForResults(1));
    EXPECT_EQ(feeder.Results[0].State, TDownloadState::LocationChange);
    // The result carries 404 in place of the server's 302, so code that needs to recognise a
    // redirect has to look at the state.
    EXPECT_EQ(feeder.Results[0].StatusCode, 404);
    ASSERT_EQ(relocations.size(), 1u);
    EXPECT_EQ(relocations[0], std::make_pair(0, server.Url("/target")));
    // The file is over without anything stored under its name, not even the body of the redirect.
    EXPECT_FALSE(platform::ReadFileBytes(feeder.FileName(0)).has_value());
    EXPECT_EQ(server.RequestCount(), 1u); // the target is the client's to request
}

TEST(Downloader, SweepEndsAStalledTransferAtItsTimeOut) {
    HttpTestServer server;
    server.Route("/stall", Stalling());
    TDownloader pool;
    // The limit is in seconds. Only a lower bound on the elapsed time is checked, as the upper one
    // depends on when the sweep runs and on how busy the machine is.
    pool.SetTimeOut(1);
    PoolFeeder feeder(pool, {server.Url("/stall")});
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(feeder.WaitForResults(1));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(feeder.Results[0].State, TDownloadState::TimedOut);
    EXPECT_EQ(feeder.Results[0].StatusCode, 1005);
    EXPECT_EQ(feeder.Results[0].ReasonPhrase, "Operation timed out");
    EXPECT_GE(took, 1s);
}

TEST(Downloader, HandlerErrorsAreLoggedAndTheSlotGoesOn) {
    HttpTestServer server;
    server.Route("/f/*", HttpTestResponse::Text("x"));
    TDownloader pool;
    PoolFeeder feeder(pool, Addresses(server, "/f/", 3));
    int done = 0;
    feeder.Client->OnFileDone = [&](TDownloadClient&, const TDownloadResult&) {
        // Counted before the throw. As this handler replaces the one in place and records no
        // result, the test waits on this counter.
        ++done;
        throw std::runtime_error("done went wrong");
    };
    // With one slot, reaching three means the slot took new work after each of the first two
    // exceptions.
    ASSERT_TRUE(RunEventLoopUntil([&] { return done == 3; }));
    EXPECT_EQ(GetLog().LastMessage(), "EVHTTPDone Exception: done went wrong");
    RunEventLoopUntil([&] { return feeder.Client->SlotCount == 0; });
    ExpectSlotListsAgree(pool, *feeder.Client);

    feeder.Client->OnGetNextFile = [](TDownloadClient&, TURLData&, bool&) {
        throw std::runtime_error("no next file");
    };
    // The exception from the offer must end up in the log and not leave this call.
    pool.FillThreads();
    EXPECT_EQ(GetLog().LastMessage(), "Exception filling thread: no next file");
}

TEST(Downloader, BadSlotIndexIsLogged) {
    TDownloader pool;
    // A new pool has one slot, so only index 0 is valid. Bad indexes on either side are logged
    // with the name of the method, and GetThreadInfo also returns false.
    pool.AbortThread(7);
    EXPECT_EQ(GetLog().LastMessage(), "Thread index out of range: 7 AbortThread/1");
    TThreadInfo info;
    EXPECT_FALSE(pool.GetThreadInfo(-1, info));
    EXPECT_EQ(GetLog().LastMessage(), "Thread index out of range: -1 GetThreadInfo/1");
}

TEST(Downloader, ThreadInfoDescribesTheSlot) {
    HttpTestServer server;
    server.Route("/stall", Stalling());
    TDownloader pool;
    TThreadInfo info;
    ASSERT_TRUE(pool.GetThreadInfo(0, info));
    // A slot that no client uses is described by this placeholder name and by -1 for the file, as
    // 0 is a valid index.
    EXPECT_EQ(info.SiteName, "[None]");
    EXPECT_EQ(info.FileIndex, -1);
    PoolFeeder feeder(pool, {server.Url("/stall")});
    feeder.Client->Name = "Site A";
    // The tag is set on the request before the pool takes it, and must come back unchanged in the
    // description of the slot.
    feeder.Prepare = [](TURLData& r) { r.Tag = 2; };
    ASSERT_TRUE(RunEventLoopUntil([&] { return BusySlots(pool) == 1; }));
    ASSERT_TRUE(pool.GetThreadInfo(0, info));
    EXPECT_EQ(info.SiteName, "Site A");
    EXPECT_EQ(info.Client, feeder.Client);
    EXPECT_EQ(info.URL, server.Url("/stall"));
    EXPECT_EQ(info.FileName, feeder.FileName(0));
    EXPECT_EQ(info.State, TSlotState::Busy);
    EXPECT_EQ(info.Tag, 2);
    EXPECT_EQ(info.FileIndex, 0);
}

TEST(Downloader, RefreshAllRepeatsEveryDisplayEvent) {
    StalledTransfers stalled(3, 2);
    ASSERT_TRUE(stalled.Started());
    TDownloader& pool = stalled.Pool;
    PoolFeeder& feeder = *stalled.Feeder;
    std::vector<std::string> events;
    // The handlers are installed after the transfers have started, so the list holds just the
    // events that RefreshAll raises.
    pool.OnSlotCountChange = [&](TDownloader&) { events.push_back("count"); };
    pool.OnSlotChange = [&](TDownloader&, int i) { events.push_back("slot" + std::to_string(i)); };
    feeder.Client->OnSlotCount = [&](TDownloadClient& c) {
        events.push_back("clientcount" + std::to_string(c.SlotCount));
    };
    feeder.Client->OnProgress = [&](TDownloadClient&, int i) {
        events.push_back("progress" + std::to_string(i));
    };
    pool.RefreshAll();
    // The order is part of the check: the pool's count, then the pool's slots including the idle
    // third one, then the client's count, then progress for the two slots the client holds.
    EXPECT_EQ(events, (std::vector<std::string>{"count", "slot0", "slot1", "slot2", "clientcount2",
                                                "progress0", "progress1"}));
}

TEST(Downloader, UserAgentGoesToClientsThatKeptThePoolsOne) {
    HttpTestServer server;
    server.Route("/f/*", HttpTestResponse::Text("x"));
    TDownloader pool;
    pool.SetUserAgent("Quillfen/3.30");
    PoolFeeder plain(pool, {});
    PoolFeeder own(pool, {});
    EXPECT_EQ(plain.Client->UserAgent, "Quillfen/3.30");
    // From here on this client differs from the pool's value, so the next SetUserAgent must leave
    // it alone, while the other client follows.
    own.Client->UserAgent = "Own agent";
    pool.SetUserAgent("Other/1.0");
    EXPECT_EQ(plain.Client->UserAgent, "Other/1.0");
    EXPECT_EQ(own.Client->UserAgent, "Own agent");

    plain.Urls = {server.Url("/f/1")};
    // Needed because changing the feeder's addresses raises no event that the pool could notice.
    pool.Kick(); // new work while the slot waits
    ASSERT_TRUE(plain.WaitForResults(1));
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(server.Requests()[0].Header("User-Agent"), "Other/1.0");
}

TEST(Downloader, RequestCarriesLoginCookieRefererAndPostData) {
    HttpTestServer server;
    HttpTestResponse form = HttpTestResponse::Text("posted");
    form.User = "ann";
    form.Password = "secret";
    form.Headers.emplace_back("Set-Cookie", "session=42; Path=/");
    server.Route("/form", form);
    TDownloader pool;
    PoolFeeder feeder(pool, {server.Url("/form")});
    feeder.Client->Username = "ann";
    feeder.Client->Password = "secret";
    // Without an address of the same scheme, host and port as the form, the login would be held
    // back.
    feeder.Client->LoginURL = server.Url("/");
    std::vector<std::pair<std::string, std::string>> cookies;
    feeder.Prepare = [&](TURLData& r) {
        r.IsPost = true;
        r.PostData = "a=1&b=2";
        // The cookie sent is the one set here; the one the server sets is handed to OnCookie with
        // the address it came from.
        r.Cookie = "old=1";
        r.Referer = server.Url("/start");
        r.OnCookie = [&](const std::string& cookie, const std::string& url) {
            cookies.emplace_back(cookie, url);
        };
    };
    ASSERT_TRUE(feeder.WaitForResults(1));
    EXPECT_EQ(feeder.Results[0].State, TDownloadState::Success);
    const auto requests = server.Requests();
    // A guarded route can take more than one request, first a refused one and then one with the
    // login, so the last request and the last cookie are the ones checked.
    const auto& last = requests.back();
    EXPECT_EQ(last.Method, "POST");
    EXPECT_EQ(last.Body, "a=1&b=2");
    EXPECT_EQ(last.Header("Cookie"), "old=1");
    EXPECT_EQ(last.Header("Referer"), server.Url("/start"));
    EXPECT_TRUE(last.HasHeader("Authorization"));
    ASSERT_FALSE(cookies.empty());
    EXPECT_EQ(cookies.back(),
              std::make_pair(std::string("session=42; Path=/"), server.Url("/form")));
}

} // namespace

namespace {

// The addresses are functions because the server's port is known only once a test has started it.
struct LoginCase {
    const char* Name;
    // The address the client's login was given for, and the one requested.
    std::function<std::string(const HttpTestServer&)> LoginURL;
    std::function<std::string(const HttpTestServer&)> Requested;
    bool RequestHasItsOwn; // the request carries the login itself
    // Whether a request with an Authorization header is expected. It also decides the final
    // status, 200 or 401.
    bool Sent;
};

// Lets GoogleTest print a case by its name where it would otherwise dump the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const LoginCase& c) {
    return out << c.Name;
}

std::string OnPort(const char* scheme, int port) {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + "/";
}

class DownloaderLogins : public ::testing::TestWithParam<LoginCase> {};

// A login goes only to the scheme, host and port it was given for: another
// server that asks for one gets nothing, over plain http least of all.
TEST_P(DownloaderLogins, GoOnlyWhereTheyBelong) {
    const LoginCase& c = GetParam();
    HttpTestServer server;
    if (c.Requested(server).find("127.0.0.2") != std::string::npos && !server.HasOtherHost()) {
        GTEST_SKIP() << "127.0.0.2 is not served here";
    }
    HttpTestResponse guarded = HttpTestResponse::Text("inside");
    guarded.User = "ann";
    guarded.Password = "secret";
    server.Route("/guarded", guarded);
    TDownloader pool;
    PoolFeeder feeder(pool, {c.Requested(server)});
    // The login is given either with the request or through the client, not both, so a header that
    // was sent can have come from one source only.
    if (c.RequestHasItsOwn) {
        feeder.Prepare = [](TURLData& r) {
            r.Username = "ann";
            r.Password = "secret";
        };
    } else {
        feeder.Client->Username = "ann";
        feeder.Client->Password = "secret";
        feeder.Client->LoginURL = c.LoginURL(server);
    }
    ASSERT_TRUE(feeder.WaitForResults(1));
    bool sent = false;
    for (const auto& request : server.Requests()) {
        // Looks at all the requests, since a login that leaked in an earlier one would be missed
        // by checking just the last.
        sent = sent || request.HasHeader("Authorization");
    }
    EXPECT_EQ(sent, c.Sent);
    EXPECT_EQ(feeder.Results[0].StatusCode, c.Sent ? 200 : 401);
}

// SameOrigin uses two different paths, so the path does not matter. OtherHost, HttpsLoginOverHttp
// and OtherPort each differ from the requested address in one part: the host, the scheme, or a
// port one higher. RequestsOwnLogin needs no login address, because the request itself names the
// user.
INSTANTIATE_TEST_SUITE_P(
    Table, DownloaderLogins,
    ::testing::Values(
        LoginCase{"SameOrigin", [](const auto& s) { return s.Url("/login.html"); },
                  [](const auto& s) { return s.Url("/guarded"); }, false, true},
        LoginCase{"OtherHost", [](const auto& s) { return s.Url("/"); },
                  [](const auto& s) { return s.OtherHostUrl("/guarded"); }, false, false},
        LoginCase{"HttpsLoginOverHttp", [](const auto& s) { return OnPort("https", s.Port()); },
                  [](const auto& s) { return s.Url("/guarded"); }, false, false},
        LoginCase{"OtherPort", [](const auto& s) { return OnPort("http", s.Port() + 1); },
                  [](const auto& s) { return s.Url("/guarded"); }, false, false},
        LoginCase{"NoLoginURL", [](const auto&) { return std::string(); },
                  [](const auto& s) { return s.Url("/guarded"); }, false, false},
        LoginCase{"RequestsOwnLogin", [](const auto&) { return std::string(); },
                  [](const auto& s) { return s.Url("/guarded"); }, true, true}),
    [](const auto& info) { return std::string(info.param.Name); });

// Nothing polls: slots that found no work are offered again only on an event.
TEST(Downloader, AnIdlePoolAsksNobody) {
    TDownloader pool;
    pool.SetThreadCount(3);
    PoolFeeder feeder(pool, {});
    // Lets the first pass offer the three slots, so that the count taken next covers the expected
    // offers and anything beyond it would come from polling.
    ASSERT_TRUE(RunEventLoopUntil([&] { return feeder.Offers >= 3; }));
    const int offers = feeder.Offers;
    testsupport::RunEventLoopFor(300ms);
    EXPECT_EQ(feeder.Offers, offers);
    EXPECT_TRUE(pool.SlotWaiting());
}

} // namespace
