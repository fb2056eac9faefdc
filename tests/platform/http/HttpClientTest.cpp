/*
 * Covers HttpClient's ordinary work: the order of its events, the headers it sends, posted and
 * chunked bodies, ranges, logins, cookies, conditional requests and the reuse of connections. A
 * test routes its answers on a local server, fills in Settings, calls Get or Post and runs the
 * event loop until the done event, and then compares what the owner saw with what the server
 * logged. Several clients, or one client used again, show which things outlast a transfer: open
 * connections are shared even between clients, and a login once asked for is remembered for its
 * origin.
 */
#include "platform/http/HttpClient.h"
#include "tests/platform/http/HttpRecorder.h"
#include "tests/support/HttpTestServer.h"

#include <gtest/gtest.h>

#include <ostream>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

using platform::HttpClient;
using platform::HttpFailure;
using testsupport::HttpRecorder;
using testsupport::HttpTestResponse;
using testsupport::HttpTestServer;

namespace {

// The reference case for a successful transfer; the query is part of the request's target but not
// of the path the route is matched on.
TEST(HttpClient, GetRaisesItsEventsInOrderAndDeliversTheBody) {
    HttpTestServer server;
    HttpTestResponse page = HttpTestResponse::Text("hello world", "text/html");
    page.Headers.emplace_back("Last-Modified", "Tue, 01 Jun 2021 10:00:00 GMT");
    server.Route("/page", page);

    HttpClient client;
    HttpRecorder rec(client);
    client.Settings.Url = server.Url("/page?x=1");
    client.Get();
    // Get only starts the transfer and returns. The state has changed, but no event reports it, so
    // handlers can still be set after Get and before the event loop runs.
    EXPECT_EQ(client.State(), platform::HttpState::Connecting);
    EXPECT_TRUE(rec.Events.empty()); // Get itself raises nothing
    ASSERT_TRUE(rec.Wait());

    EXPECT_EQ(rec.Events,
              (std::vector<std::string>{"state:WaitingHeader", "header:200", "state:WaitingBody",
                                        "data", "state:Ready", "done:None"}));
    EXPECT_EQ(rec.Body, "hello world");
    EXPECT_EQ(client.Failure(), HttpFailure::None);
    EXPECT_EQ(client.StatusCode(), 200);
    EXPECT_EQ(client.ReasonPhrase(), "OK");
    EXPECT_EQ(client.StatusLine(), "HTTP/1.1 200 OK");
    // The length comes from the server's header and matches the 11 characters of "hello world".
    EXPECT_EQ(client.ContentLength(), 11);
    // Header names are looked up without regard to case, as HTTP defines them.
    EXPECT_EQ(client.HeaderValue("content-TYPE"), "text/html");
    EXPECT_EQ(client.HeaderValue("Last-Modified"), "Tue, 01 Jun 2021 10:00:00 GMT");
    EXPECT_EQ(client.SocketErrorCode(), 0);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Method, "GET");
    EXPECT_EQ(requests[0].Target, "/page?x=1");
}

// Each setting must arrive as its header, and a setting left alone must send no header at all.
TEST(HttpClient, SendsTheRequestSettingsAsHeaders) {
    HttpTestServer server;
    server.Route("/", HttpTestResponse::Text("x"));
    HttpClient client;
    HttpRecorder rec(client);
    client.Settings.Url = server.Url("/");
    client.Settings.UserAgent = "Quillfen/1.0";
    // The line break in the middle would, sent as it stands, end the Referer line and turn the
    // rest into a header of its own.
    client.Settings.Referer = "http://example.test/from\r\nX-Injected: 1";
    client.Settings.Cookie = "a=1; b=2";
    client.Get();
    ASSERT_TRUE(rec.Wait());

    const auto request = server.Requests().at(0);
    EXPECT_EQ(request.Header("User-Agent"), "Quillfen/1.0");
    // A line break in a value cannot start a header of its own.
    EXPECT_EQ(request.Header("Referer"), "http://example.test/fromX-Injected: 1");
    EXPECT_FALSE(request.HasHeader("X-Injected"));
    EXPECT_EQ(request.Header("Cookie"), "a=1; b=2");
    EXPECT_FALSE(request.HasHeader("Range"));
    EXPECT_FALSE(request.HasHeader("Authorization"));
    EXPECT_FALSE(request.HasHeader("Accept-Encoding")); // bodies arrive as the server sent them
}

TEST(HttpClient, PostSendsItsBodyAtOnce) {
    HttpTestServer server;
    server.Route("/form", HttpTestResponse::Text("thanks"));
    HttpClient client;
    HttpRecorder rec(client);
    client.Settings.Url = server.Url("/form");
    // 13 characters and 3000 more: a body large enough that a client might want to ask before
    // sending it.
    const std::string body = "user=me&pass=" + std::string(3000, 'x');
    client.Post(body);
    ASSERT_TRUE(rec.Wait());

    const auto request = server.Requests().at(0);
    EXPECT_EQ(request.Method, "POST");
    EXPECT_EQ(request.Body, body);
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
    // With an Expect header the client would hold the body back until the server agrees, which
    // costs a round trip or a wait.
    EXPECT_FALSE(request.HasHeader("Expect"));
    EXPECT_EQ(rec.Body, "thanks");
}

TEST(HttpClient, ChunkedBodyArrivesWhole) {
    HttpTestServer server;
    HttpTestResponse chunked = HttpTestResponse::Text(std::string(50000, 'c') + "end");
    chunked.Chunked = true;
    // 50003 bytes make twelve full chunks of 4096 and a last one of 851, so the end of the body
    // does not fall on a chunk boundary.
    chunked.ChunkSize = 4096;
    server.Route("/chunked", chunked);
    HttpClient client;
    HttpRecorder rec(client);
    client.Settings.Url = server.Url("/chunked");
    client.Get();
    ASSERT_TRUE(rec.Wait());
    EXPECT_EQ(rec.Body, chunked.Body);
    // A chunked answer does not announce its length, and -1 stands for unknown; an owner cannot
    // rely on a total here.
    EXPECT_EQ(client.ContentLength(), -1);
}

// One range request with the header it must produce and the answer that follows. ServerHonours
// tells whether the server supports ranges at all.
struct RangeCase {
    const char* Name;
    bool ServerHonours;
    // Both ends count as part of the range, from 0; an End of -1 leaves it open up to the end of
    // the file.
    std::int64_t Begin, End;
    // The version the owner already holds part of, quotes included; an empty string means that the
    // range is asked for without a condition.
    const char* IfRange;
    const char* RangeHeader;
    int Status;
    const char* Body;
};

// Names the row in GoogleTest's messages.
std::ostream& operator<<(std::ostream& out, const RangeCase& c) {
    return out << c.Name;
}

class HttpClientRanges : public ::testing::TestWithParam<RangeCase> {};

// The client asks for the range and passes on whatever comes back. It does not treat a 200 with
// the whole file as a failure, so an owner has to look at the status before appending to a partial
// file.
TEST_P(HttpClientRanges, AsksForTheRangeAndReportsTheAnswer) {
    const RangeCase& c = GetParam();
    HttpTestServer server;
    HttpTestResponse file = HttpTestResponse::Text("0123456789abcdefghij");
    file.Ranges = c.ServerHonours;
    // The file's current version, which the server compares with If-Range: the same version gets
    // the range, another one the whole file.
    file.Headers.emplace_back("ETag", "\"v2\"");
    server.Route("/file", file);
    HttpClient client;
    HttpRecorder rec(client);
    client.Settings.Url = server.Url("/file");
    client.Settings.RangeBegin = c.Begin;
    client.Settings.RangeEnd = c.End;
    client.Settings.IfRange = c.IfRange;
    client.Get();
    ASSERT_TRUE(rec.Wait());
    EXPECT_EQ(server.Requests().at(0).Header("Range"), c.RangeHeader);
    // For rows without a condition the expected value is empty.
    EXPECT_EQ(server.Requests().at(0).Header("If-Range"), c.IfRange);
    EXPECT_EQ(client.StatusCode(), c.Status);
    EXPECT_EQ(rec.Body, c.Body);
    EXPECT_EQ(client.Failure(), HttpFailure::None);
}

// The file has 20 characters, so 10-14 is the five from "a" to "e" and 15- the last five. Refused
// and OtherVersion both end in 200 with the full text, for different reasons: the server has no
// ranges, or the file has changed since.
INSTANTIATE_TEST_SUITE_P(
    Table, HttpClientRanges,
    ::testing::Values(RangeCase{"Closed", true, 10, 14, "", "bytes=10-14", 206, "abcde"},
                      RangeCase{"OpenEnd", true, 15, -1, "", "bytes=15-", 206, "fghij"},
                      RangeCase{"Refused", false, 10, 14, "", "bytes=10-14", 200,
                                "0123456789abcdefghij"},
                      RangeCase{"SameVersion", true, 15, -1, "\"v2\"", "bytes=15-", 206, "fghij"},
                      RangeCase{"OtherVersion", true, 15, -1, "\"v1\"", "bytes=15-", 200,
                                "0123456789abcdefghij"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The client first asks without the login and repeats the request once the server has challenged
// it; the owner sees only the final answer.
TEST(HttpClient, BasicLoginAnswersTheServersChallenge) {
    HttpTestServer server;
    HttpTestResponse secret = HttpTestResponse::Text("secret");
    secret.User = "me";
    // The colon is deliberate: Basic joins user and password with a colon, and only the first one
    // separates them, so a password may contain others.
    secret.Password = "pa:ss";
    server.Route("/secret", secret);

    HttpClient client;
    HttpRecorder rec(client);
    client.Settings.Url = server.Url("/secret");
    client.Settings.Username = "me";
    client.Settings.Password = "pa:ss";
    client.Get();
    ASSERT_TRUE(rec.Wait());
    EXPECT_EQ(client.StatusCode(), 200);
    EXPECT_EQ(rec.Body, "secret");
    // The challenge that was answered is not the response: one header end.
    EXPECT_EQ(std::count(rec.Events.begin(), rec.Events.end(), "header:200"), 1);
    EXPECT_EQ(std::count(rec.Events.begin(), rec.Events.end(), "header:401"), 0);
    const auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    // The last request is the one that was accepted; it carries user and password in the encoded
    // form of the Basic scheme.
    EXPECT_EQ(requests.back().Header("Authorization"), "Basic bWU6cGE6c3M=");

    // A wrong password ends with the server's 401 and its body.
    HttpRecorder again(client);
    // The same client with the remembered origin but another password: the changed setting must be
    // used, and the refusal must come through as a normal answer.
    client.Settings.Password = "wrong";
    client.Get();
    ASSERT_TRUE(again.Wait());
    EXPECT_EQ(client.StatusCode(), 401);
    // A 401 is an answer of the server like any other; Failure speaks only of transfers that
    // broke.
    EXPECT_EQ(client.Failure(), HttpFailure::None);
    EXPECT_EQ(again.Body, "login required");
    EXPECT_EQ(std::count(again.Events.begin(), again.Events.end(), "header:401"), 1);
}

// Once an origin asked for a Basic login, later requests to it carry the
// login at once instead of being sent twice; another origin (another port
// here) that never asked, and a redirection to it, get none.
TEST(HttpClient, ABasicLoginAskedForOnceGoesAtOnceToThatOriginOnly) {
    // Two servers on one address with different ports, and so two origins.
    HttpTestServer server;
    HttpTestServer other;
    HttpTestResponse secret = HttpTestResponse::Text("secret");
    secret.User = "me";
    secret.Password = "pw";
    for (const char* path : {"/a", "/b", "/c"}) {
        server.Route(path, secret);
    }
    other.Route("/open", HttpTestResponse::Text("open"));
    server.Route("/away", HttpTestResponse::Redirect(302, other.Url("/open")));

    HttpClient client;
    client.Settings.Username = "me";
    client.Settings.Password = "pw";
    // One client makes all the requests, since what it remembers is the point here, while each
    // fetch has a recorder of its own that is gone before the next one starts.
    const auto fetch = [&client](const std::string& url) {
        HttpRecorder rec(client);
        client.Settings.Url = url;
        client.Get();
        EXPECT_TRUE(rec.Wait());
        return client.StatusCode();
    };
    // Asked once before any login is known and once more at the end, when one is: this origin must
    // see no Authorization either time.
    EXPECT_EQ(fetch(other.Url("/open")), 200);
    EXPECT_EQ(fetch(server.Url("/a")), 200);
    EXPECT_EQ(fetch(server.Url("/b")), 200);
    EXPECT_EQ(fetch(server.Url("/c")), 200);
    EXPECT_EQ(fetch(server.Url("/away")), 200);
    EXPECT_EQ(fetch(other.Url("/open")), 200);

    std::vector<std::string> sent;
    for (const auto& request : server.Requests()) {
        sent.push_back(request.Path + (request.HasHeader("Authorization") ? " login" : ""));
    }
    // /a appears twice, first without the login and then with it, after the challenge. From then
    // on each path is requested once, with the login, even /away, which does not ask for one.
    EXPECT_EQ(sent,
              (std::vector<std::string>{"/a", "/a login", "/b login", "/c login", "/away login"}));
    for (const auto& request : other.Requests()) {
        EXPECT_FALSE(request.HasHeader("Authorization")) << request.Path;
    }
    // Two direct requests and the one that came through the redirection.
    EXPECT_EQ(other.RequestCount(), 3u);
}

// Each Set-Cookie line is handed over unparsed, attributes included, in the order of arrival. The
// address that comes with it is that of the hop that sent it, so a cookie set by a redirection is
// not credited to the page it leads to.
TEST(HttpClient, SetCookieLinesArriveWithTheAddressThatSentThem) {
    HttpTestServer server;
    HttpTestResponse moved = HttpTestResponse::Redirect(302, "/landing");
    moved.Headers.emplace_back("Set-Cookie", "session=abc; Path=/; HttpOnly");
    server.Route("/login", moved);
    HttpTestResponse landing = HttpTestResponse::Text("welcome");
    landing.Headers.emplace_back("Set-Cookie", "a=1");
    // Written in lower case to show that the name of the header is matched regardless of case.
    landing.Headers.emplace_back("set-cookie", "b=2; Secure");
    server.Route("/landing", landing);

    HttpClient client;
    HttpRecorder rec(client);
    client.Settings.Url = server.Url("/login");
    client.Get();
    ASSERT_TRUE(rec.Wait());
    using Cookie = std::pair<std::string, std::string>;
    EXPECT_EQ(rec.Cookies,
              (std::vector<Cookie>{{"session=abc; Path=/; HttpOnly", server.Url("/login")},
                                   {"a=1", server.Url("/landing")},
                                   {"b=2; Secure", server.Url("/landing")}}));
    EXPECT_EQ(rec.Body, "welcome");
}

// Open connections belong to no single client: the second client takes over the first one's, and
// the first gets it back.
TEST(HttpClient, ConsecutiveTransfersKeepTheConnection) {
    HttpTestServer server;
    server.Route("/a", HttpTestResponse::Text("a"));
    server.Route("/b", HttpTestResponse::Text("b"));
    HttpClient first;
    HttpClient second;
    // Strictly one after the other; two transfers at the same time would need two connections.
    for (HttpClient* client : {&first, &second, &first}) {
        HttpRecorder rec(*client);
        client->Settings.Url = server.Url(client == &first ? "/a" : "/b");
        client->Get();
        ASSERT_TRUE(rec.Wait());
    }
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].Connection, requests[0].Connection);
    EXPECT_EQ(requests[2].Connection, requests[0].Connection);
    EXPECT_EQ(server.ConnectionCount(), 1);
}

// Shows the conditional request in its three forms: a date that matches the page, an earlier one,
// and none.
TEST(HttpClient, NotModifiedSinceTheDateEndsWithoutBodyOnAKeptConnection) {
    const std::string date = "Tue, 01 Jun 2021 10:00:00 GMT";
    HttpTestServer server;
    HttpTestResponse page = HttpTestResponse::Text("changed page", "text/html");
    page.Headers.emplace_back("Last-Modified", date);
    page.HonourIfModifiedSince = true;
    server.Route("/page", page);
    server.Route("/moved", HttpTestResponse::Redirect(302, "/page"));

    HttpClient client;
    // The date goes with every hop of the transfer; the answer to it ends
    // the transfer as the server's own, with no body.
    for (const char* path : {"/page", "/moved"}) {
        HttpRecorder rec(client);
        client.Settings.Url = server.Url(path);
        // Set again on every pass, because the address and the date are all that separates these
        // transfers; the client is the same throughout.
        client.Settings.IfModifiedSince = date;
        client.Get();
        ASSERT_TRUE(rec.Wait());
        EXPECT_EQ(client.Failure(), HttpFailure::None) << path;
        EXPECT_EQ(client.StatusCode(), 304) << path;
        EXPECT_EQ(client.ReasonPhrase(), "Not Modified");
        EXPECT_EQ(rec.Body, "");
        EXPECT_EQ(rec.Events.back(), "done:None");
    }
    // An earlier date gets the file; none sends no header.
    for (const std::string since : {"Mon, 31 May 2021 10:00:00 GMT", ""}) {
        HttpRecorder rec(client);
        client.Settings.Url = server.Url("/page");
        client.Settings.IfModifiedSince = since;
        client.Get();
        ASSERT_TRUE(rec.Wait());
        EXPECT_EQ(client.StatusCode(), 200);
        EXPECT_EQ(rec.Body, "changed page");
    }

    const auto requests = server.Requests();
    // One for /page, two for /moved with its target, and one each for the earlier date and for no
    // date. The first three, including the redirected one, must carry the matching date; the last
    // has no such header.
    ASSERT_EQ(requests.size(), 5u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(requests[i].Header("If-Modified-Since"), date) << i;
    }
    EXPECT_FALSE(requests[4].HasHeader("If-Modified-Since"));
    // A 304 has no body, so its end is known at once and the connection can serve the next
    // request.
    EXPECT_EQ(server.ConnectionCount(), 1);
}

TEST(HttpClient, ProxyVariablesOfTheEnvironmentAreNotUsed) {
    HttpTestServer server;
    server.Route("/", HttpTestResponse::Text("direct"));
    // Nothing answers as a proxy at this address, so a client that followed either spelling of the
    // variable would not get the page.
    setenv("http_proxy", "http://127.0.0.1:1", 1);
    setenv("HTTP_PROXY", "http://127.0.0.1:1", 1);
    HttpClient client;
    HttpRecorder rec(client);
    client.Settings.Url = server.Url("/");
    client.Get();
    // The result is kept and checked only after the variables are removed: a failing ASSERT
    // returns from the test, and the variables, which belong to the whole process, would stay set
    // for the tests that follow.
    const bool done = rec.Wait();
    unsetenv("http_proxy");
    unsetenv("HTTP_PROXY");
    ASSERT_TRUE(done);
    EXPECT_EQ(rec.Body, "direct");
}

// A client runs one transfer at a time. A second Get throws in the caller's face and leaves the
// running transfer untouched, which then delivers its body as usual.
TEST(HttpClient, GetWhileATransferRunsIsAProgrammingError) {
    HttpTestServer server;
    HttpTestResponse slow = HttpTestResponse::Text("slow");
    slow.Delay = std::chrono::milliseconds(100);
    server.Route("/slow", slow);
    HttpClient client;
    HttpRecorder rec(client);
    client.Settings.Url = server.Url("/slow");
    client.Get();
    EXPECT_THROW(client.Get(), std::logic_error);
    ASSERT_TRUE(rec.Wait());
    EXPECT_EQ(rec.Body, "slow");
}

} // namespace

// However few transfers run at a moment, the connections of a busier moment
// stay open for the next ones: a copy opens about as many connections as it
// runs transfers at once, not one more each time the load dips.
TEST(HttpClient, ConnectionsOfConcurrentTransfersAreKeptForTheNextRound) {
    constexpr int kAtOnce = 8;
    HttpTestServer server;
    HttpTestResponse slow = HttpTestResponse::Text("x");
    // Holds every answer back long enough for all eight requests to be open at once; with quick
    // answers a connection could be free again before the last client needs one.
    slow.Delay = std::chrono::milliseconds(50);
    server.Route("/x", slow);
    std::vector<std::unique_ptr<HttpClient>> clients;
    for (int i = 0; i < kAtOnce; ++i) {
        clients.push_back(std::make_unique<HttpClient>());
    }
    // Each round runs eight transfers together and then a single one, the dip after which idle
    // connections might be closed.
    for (int round = 0; round < 3; ++round) {
        int done = 0;
        for (auto& client : clients) {
            // Set anew in every round, because the handler refers to a counter that exists only
            // for that round.
            client->OnRequestDone = [&done] { ++done; };
            client->Settings.Url = server.Url("/x");
            client->Get();
        }
        ASSERT_TRUE(testsupport::RunEventLoopUntil([&] { return done == kAtOnce; }));
        // One transfer alone between the rounds.
        done = 0;
        // The address is still set from the loop above, and the client's done handler counts into
        // the same variable, which is why it is put back to zero first.
        clients[0]->Get();
        ASSERT_TRUE(testsupport::RunEventLoopUntil([&] { return done == 1; }));
    }
    // The first round opens eight connections. The 19 transfers that follow, one dip and two more
    // rounds with theirs, must open no others.
    EXPECT_EQ(server.ConnectionCount(), kAtOnce);
}
