/*
 * Checks how HttpClient follows redirections: which method and body go to the new address, which
 * events announce it, how many hops are followed, and where the login and the cookie stop being
 * sent. Each test sets up routes on one or two local servers, runs a transfer to its done event
 * through the recorder, and then compares the client's results with the requests the servers
 * logged. The owner can take part as well: the relocation event comes before the next request, and
 * a setting changed inside it still decides whether that request is made.
 */
#include "platform/http/HttpClient.h"
#include "tests/platform/http/HttpRecorder.h"
#include "tests/support/HttpTestServer.h"

#include <gtest/gtest.h>

#include <ostream>

using platform::HttpClient;
using platform::HttpFailure;
using testsupport::HttpRecorder;
using testsupport::HttpTestRequest;
using testsupport::HttpTestResponse;
using testsupport::HttpTestServer;

namespace {

// One redirecting status for one kind of first request, with what the second request must look
// like.
struct RedirectCase {
    int Status;
    bool Post;
    const char* FollowMethod; // method of the request to the new address
    // True when the posted body has to be sent again; otherwise the second request must have an
    // empty body.
    bool BodyRepeated;
};

// Names the row in a failure message, for example "307 POST".
std::ostream& operator<<(std::ostream& out, const RedirectCase& c) {
    return out << c.Status << (c.Post ? " POST" : " GET");
}

class HttpClientRedirects : public ::testing::TestWithParam<RedirectCase> {};

// Follows a single redirection and pins down the full order of events, the final address and the
// second request.
TEST_P(HttpClientRedirects, AnnounceTheTargetAndRequestIt) {
    const RedirectCase& c = GetParam();
    HttpTestServer server;
    // The target is relative: seen from /old, "new?q=1" becomes /new?q=1 on the same server.
    server.Route("/old", HttpTestResponse::Redirect(c.Status, "new?q=1"));
    server.Route("/new", HttpTestResponse::Text("the new page"));
    HttpClient client;
    HttpRecorder rec(client);
    client.Settings.Url = server.Url("/old");
    if (c.Post) {
        client.Post("a=1");
    } else {
        client.Get();
    }
    ASSERT_TRUE(rec.Wait());

    const std::string target = server.Url("/new?q=1"); // relative Location made absolute
    const std::string status = std::to_string(c.Status);
    // The redirecting answer raises its own header event before the relocation is announced, but
    // no data event. Connecting appears again for the second request, even though the connection
    // is reused.
    EXPECT_EQ(rec.Events,
              (std::vector<std::string>{"state:WaitingHeader", "header:" + status,
                                        "state:WaitingBody", "relocation:" + target,
                                        "state:Connecting", "state:WaitingHeader", "header:200",
                                        "state:WaitingBody", "data", "state:Ready", "done:None"}));
    EXPECT_EQ(rec.Body, "the new page"); // nothing of the redirecting response's body
    // After the transfer the client's address is the one that gave the answer, not the one in
    // Settings.
    EXPECT_EQ(client.Url(), target);
    EXPECT_EQ(client.RelocationCount(), 1);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Target, "/new?q=1");
    EXPECT_EQ(requests[1].Method, c.FollowMethod);
    EXPECT_EQ(requests[1].Body, c.BodyRepeated ? "a=1" : "");
    // The redirecting answer's body must have been read to its end, since otherwise its connection
    // could not carry the next request.
    EXPECT_EQ(requests[1].Connection, requests[0].Connection);
}

// A GET stays a GET for every status. A POST becomes a GET without a body after 301, 302 and 303,
// and is repeated with its body after 307 and 308.
INSTANTIATE_TEST_SUITE_P(
    Table, HttpClientRedirects,
    ::testing::Values(RedirectCase{301, false, "GET", false},
                      RedirectCase{302, false, "GET", false},
                      RedirectCase{303, false, "GET", false},
                      RedirectCase{307, false, "GET", false},
                      RedirectCase{308, false, "GET", false}, RedirectCase{301, true, "GET", false},
                      RedirectCase{302, true, "GET", false}, RedirectCase{303, true, "GET", false},
                      RedirectCase{307, true, "POST", true}, RedirectCase{308, true, "POST", true}),
    [](const auto& info) {
        // Gives names such as 301Post. GoogleTest needs them to be unique and made of letters,
        // digits and underscores only.
        return std::to_string(info.param.Status) + (info.param.Post ? "Post" : "Get");
    });

// Start picks one of two endless redirections: a page that leads to itself, or a chain in which
// every address is new.
struct CapCase {
    const char* Name;
    const char* Start;
};

std::ostream& operator<<(std::ostream& out, const CapCase& c) {
    return out << c.Name;
}

class HttpClientRedirectCap : public ::testing::TestWithParam<CapCase> {};

// After 20 relocations the next redirecting answer is the final answer.
TEST_P(HttpClientRedirectCap, StopsFollowingAfterTwentyHops) {
    HttpTestServer server;
    server.Route("/loop", HttpTestResponse::Redirect(302, "/loop"));
    // "/hop/" is five characters long, so /hop/7 redirects to /hop/8. No address comes twice, so a
    // check for repeated addresses would not end this chain; only a count does.
    server.Route("/hop/*", [](const HttpTestRequest& request) {
        const int n = std::stoi(request.Path.substr(5));
        return HttpTestResponse::Redirect(301, "/hop/" + std::to_string(n + 1));
    });
    HttpClient client;
    HttpRecorder rec(client);
    client.Settings.Url = server.Url(GetParam().Start);
    client.Get();
    ASSERT_TRUE(rec.Wait());
    // Reaching the cap is not a failure: the transfer ends normally, with the last redirection as
    // its answer.
    EXPECT_EQ(client.Failure(), HttpFailure::None);
    EXPECT_EQ(client.RelocationCount(), 20);
    EXPECT_EQ(rec.Relocations.size(), 20u);
    // The first request plus one for each of the 20 relocations.
    EXPECT_EQ(server.RequestCount(), 21u);
    // The two rows share this test: the loop answers 302 and the chain 301.
    EXPECT_GE(client.StatusCode(), 301);
    EXPECT_LE(client.StatusCode(), 302);
    // The owner can still see where the last answer pointed.
    EXPECT_FALSE(client.HeaderValue("Location").empty());
    EXPECT_NE(rec.Body.find("moved"), std::string::npos); // the final answer's own body
}

INSTANTIATE_TEST_SUITE_P(Table, HttpClientRedirectCap,
                         ::testing::Values(CapCase{"Loop", "/loop"}, CapCase{"Chain", "/hop/0"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Only the server's http addresses are followed here. A target with the ftp or file scheme is not
// even announced, and the owner gets the 302 itself, without a failure.
TEST(HttpClient, RedirectToAnotherSchemeIsTheFinalAnswer) {
    HttpTestServer server;
    server.Route("/ftp", HttpTestResponse::Redirect(302, "ftp://127.0.0.1/file"));
    server.Route("/file", HttpTestResponse::Redirect(302, "file:///etc/passwd"));
    for (const char* path : {"/ftp", "/file"}) {
        HttpClient client;
        HttpRecorder rec(client);
        client.Settings.Url = server.Url(path);
        client.Get();
        ASSERT_TRUE(rec.Wait());
        EXPECT_TRUE(rec.Relocations.empty()) << path;
        EXPECT_EQ(client.StatusCode(), 302);
        EXPECT_EQ(client.Failure(), HttpFailure::None);
    }
    // One request for each path, so neither target led to a second one.
    EXPECT_EQ(server.RequestCount(), 2u);
}

// The first host sends the client to a second one that asks for the same login. The client must
// give it neither login nor cookie, although both would be accepted there.
TEST(HttpClient, LoginAndCookieStayWithTheFirstHost) {
    HttpTestServer server;
    if (!server.HasOtherHost()) {
        // Not every system lets a program bind this second loopback address, so the test is
        // skipped there and does not fail.
        GTEST_SKIP() << "127.0.0.2 cannot be bound here";
    }
    // A response with User and Password set is given only after a login, so the client has to
    // answer a challenge before it is redirected.
    HttpTestResponse away = HttpTestResponse::Redirect(302, server.OtherHostUrl("/elsewhere"));
    away.User = "me";
    away.Password = "secret";
    server.Route("/start", away);
    // Would lead back to the first host, but only after a login there; since the client gives
    // none, /back is never requested.
    HttpTestResponse elsewhere = HttpTestResponse::Redirect(302, server.Url("/back"));
    elsewhere.User = "me";
    elsewhere.Password = "secret";
    server.Route("/elsewhere", elsewhere);
    server.Route("/back", HttpTestResponse::Text("home again"));

    HttpClient client;
    HttpRecorder rec(client);
    client.Settings.Url = server.Url("/start");
    client.Settings.Username = "me";
    client.Settings.Password = "secret";
    client.Settings.Cookie = "session=1";
    client.Get();
    ASSERT_TRUE(rec.Wait());

    // The other host challenges and gets no answer: its 401 is the final one.
    EXPECT_EQ(client.StatusCode(), 401);
    EXPECT_EQ(rec.Relocations, (std::vector<std::string>{server.OtherHostUrl("/elsewhere")}));
    // The first request to /start comes without a login and is challenged, so not every request to
    // the first host has an Authorization header; one that does is enough.
    bool answeredFirst = false;
    for (const auto& request : server.Requests()) {
        if (request.LocalAddress == "127.0.0.2") {
            EXPECT_FALSE(request.HasHeader("Authorization"));
            EXPECT_FALSE(request.HasHeader("Cookie"));
        } else {
            EXPECT_EQ(request.Header("Cookie"), "session=1");
            answeredFirst = answeredFirst || request.HasHeader("Authorization");
        }
    }
    EXPECT_TRUE(answeredFirst);
}

// A cookie from the settings is tied to host and port together: both servers share an address and
// differ only in the port.
TEST(HttpClient, SameHostOnAnotherPortIsAnotherHost) {
    HttpTestServer first;
    HttpTestServer second;
    second.Route("/", HttpTestResponse::Text("second"));
    // The port is part of the absolute target, so the hop leaves the first server while the host
    // in the address stays the same.
    first.Route("/", HttpTestResponse::Redirect(307, second.Url("/")));
    HttpClient client;
    HttpRecorder rec(client);
    client.Settings.Url = first.Url("/");
    client.Settings.Cookie = "k=v";
    client.Get();
    ASSERT_TRUE(rec.Wait());
    EXPECT_EQ(rec.Body, "second");
    EXPECT_EQ(first.Requests().at(0).Header("Cookie"), "k=v");
    EXPECT_FALSE(second.Requests().at(0).HasHeader("Cookie"));
}

// An owner that requests the target itself decides so in the relocation
// event: the transfer ends with the redirecting answer, read to its end, and
// its connection serves the owner's own request.
TEST(HttpClient, OwnerTakingTheTargetUpEndsTheTransferAtTheRelocation) {
    HttpTestServer server;
    server.Route("/old", HttpTestResponse::Redirect(307, "/new"));
    server.Route("/new", HttpTestResponse::Text("the new page"));
    HttpClient client;
    HttpRecorder rec(client);
    // The recorder's handler is kept and called first, so the relocation still appears among the
    // events.
    auto announce = client.OnRelocation;
    client.OnRelocation = [&](const std::string& url) {
        announce(url);
        // Takes effect at once: the setting is read after the handler returns, so the redirection
        // just announced is not followed.
        client.Settings.FollowRelocations = false;
    };
    client.Settings.Url = server.Url("/old");
    client.Post("a=1");
    ASSERT_TRUE(rec.Wait());
    EXPECT_EQ(rec.Events, (std::vector<std::string>{
                              "state:WaitingHeader", "header:307", "state:WaitingBody",
                              "relocation:" + server.Url("/new"), "state:Ready", "done:None"}));
    EXPECT_EQ(client.StatusCode(), 307);
    // Nothing was requested from the target, so the client's address remains the one that
    // redirected.
    EXPECT_EQ(client.Url(), server.Url("/old"));
    EXPECT_TRUE(rec.Body.empty());
    EXPECT_EQ(server.RequestCount(), 1u);

    HttpRecorder again(client);
    client.Settings.Url = server.Url("/new");
    client.Get();
    ASSERT_TRUE(again.Wait());
    EXPECT_EQ(again.Body, "the new page");
    // Both transfers used one connection, which shows that the 307's body was read through and not
    // cut off.
    EXPECT_EQ(server.ConnectionCount(), 1);
}

// A redirection's body is thrown away, and not waited for beyond a cap: a
// huge or endless one cannot hold the transfer.
TEST(HttpClient, RedirectionBodyIsReadOnlyUpToACap) {
    HttpTestServer server;
    HttpTestResponse endless = HttpTestResponse::Redirect(302, "/new");
    // The body is announced as chunks of 16 KB, 4 MB in all, but the server falls silent after 1
    // MB. A client that insisted on the whole body would wait there and end as TimedOut after the
    // 10 seconds set below; success means that it moved on earlier.
    endless.Body = std::string(4 * 1024 * 1024, 'e');
    endless.Chunked = true;
    endless.ChunkSize = 16 * 1024;
    endless.StallAfterBody = 1024 * 1024;
    server.Route("/old", endless);
    server.Route("/new", HttpTestResponse::Text("the new page"));
    HttpClient client;
    HttpRecorder rec(client);
    client.Settings.Url = server.Url("/old");
    client.Settings.TimeOut = std::chrono::seconds(10);
    client.Get();
    ASSERT_TRUE(rec.Wait());
    EXPECT_EQ(client.Failure(), HttpFailure::None) << client.ErrorText();
    EXPECT_EQ(rec.Body, "the new page");
}

} // namespace
