/*
 * Drives the HTTP client over TLS, through an HTTP proxy and through a SOCKS5 server, each played
 * by a test server. A test sets up routes first, then attaches a recorder to the client, fills in
 * the settings, calls Get and waits for the end of the transfer. Results are read at both ends:
 * the client's failure and body, and the requests and connections the server counted. The extra CA
 * file is the one setting made outside the client, so the TLS tests share it.
 */
#include "platform/http/HttpClient.h"
#include "tests/platform/http/HttpRecorder.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <ostream>

using platform::HttpClient;
using platform::HttpFailure;
using testsupport::HttpRecorder;
using testsupport::HttpTestResponse;
using testsupport::HttpTestServer;

namespace {

HttpTestServer::Options TlsOptions() {
    HttpTestServer::Options options;
    options.Tls = true;
    return options;
}

class HttpClientTls : public ::testing::Test {
protected:
    // The CA file is set by a free function, not on a client, so it would outlast the test that
    // set it. UnknownAuthorityIsRefused must not run with the authority of an earlier test still
    // in force.
    void TearDown() override { platform::SetHttpExtraCaFile(""); }
};

TEST_F(HttpClientTls, HttpsWithTheTestAuthority) {
    HttpTestServer server(TlsOptions());
    server.Route("/secure", HttpTestResponse::Text("over tls"));
    server.Route("/moved", HttpTestResponse::Redirect(301, "/secure"));
    platform::SetHttpExtraCaFile(server.CaFile());
    HttpClient client;
    HttpRecorder rec(client);
    client.Settings.Url = server.Url("/moved");
    // Without this check a server that handed out plain http addresses would let the test pass
    // with no TLS involved.
    ASSERT_EQ(client.Settings.Url.rfind("https://", 0), 0u);
    client.Get();
    ASSERT_TRUE(rec.Wait());
    EXPECT_EQ(client.Failure(), HttpFailure::None) << client.ErrorText();
    EXPECT_EQ(rec.Body, "over tls");
    EXPECT_EQ(client.Url(), server.Url("/secure")); // still https
}

// A new connection to a host known already resumes its TLS session, also
// from another client: the handshake is the costly part of a small file.
TEST_F(HttpClientTls, NewConnectionsResumeTheSession) {
    HttpTestServer server(TlsOptions());
    HttpTestResponse closing = HttpTestResponse::Text("over tls");
    // The server closes after each answer, so no kept connection can serve the next request and
    // each round needs a new handshake.
    closing.KeepAlive = false;
    server.Route("/secure", closing);
    platform::SetHttpExtraCaFile(server.CaFile());
    for (int i = 0; i < 3; ++i) {
        // Client and recorder are made anew in each round, so a resumed session must come from
        // something that outlives a single client.
        HttpClient client;
        HttpRecorder rec(client);
        client.Settings.Url = server.Url("/secure");
        client.Get();
        ASSERT_TRUE(rec.Wait());
        EXPECT_EQ(rec.Body, "over tls") << client.ErrorText();
    }
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    // Three connections for three requests show that nothing was reused; only then do the
    // TlsResumed flags say something about sessions.
    EXPECT_EQ(server.ConnectionCount(), 3);
    // The server is new, so the first handshake has no earlier session to resume.
    EXPECT_FALSE(requests[0].TlsResumed);
    EXPECT_TRUE(requests[1].TlsResumed);
    EXPECT_TRUE(requests[2].TlsResumed);
}

// The same server as in the other TLS tests, but its CA file is never passed on. The handshake
// therefore fails while connecting, before a request can be sent.
TEST_F(HttpClientTls, UnknownAuthorityIsRefused) {
    HttpTestServer server(TlsOptions());
    server.Route("/secure", HttpTestResponse::Text("over tls"));
    HttpClient client;
    HttpRecorder rec(client);
    client.Settings.Url = server.Url("/secure");
    client.Get();
    ASSERT_TRUE(rec.Wait());
    EXPECT_EQ(client.Failure(), HttpFailure::ConnectError);
    EXPECT_TRUE(rec.Body.empty());
    EXPECT_EQ(server.RequestCount(), 0u); // not one request went out
}

TEST_F(HttpClientTls, PlainHttpToATlsPortFails) {
    HttpTestServer server(TlsOptions());
    HttpClient client;
    HttpRecorder rec(client);
    client.Settings.Url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
    // Shorter than the recorder's limit of 20 seconds, so a transfer that hangs ends with the
    // client's own failure before Wait gives up.
    client.Settings.TimeOut = std::chrono::seconds(5);
    client.Get();
    ASSERT_TRUE(rec.Wait());
    // Only that it fails is required; which failure is reported stays open.
    EXPECT_NE(client.Failure(), HttpFailure::None);
}

TEST(HttpClient, HttpProxyWithLogin) {
    HttpTestServer::Options options;
    options.ProxyUser = "pu";
    options.ProxyPassword = "pp";
    HttpTestServer proxy(options);
    proxy.Route("/page", HttpTestResponse::Text("via proxy"));
    HttpClient client;
    HttpRecorder rec(client);
    // A reserved name that only the proxy sees: nothing resolves it here.
    client.Settings.Url = "http://site.test/page";
    client.Settings.ProxyHost = "127.0.0.1";
    client.Settings.ProxyPort = proxy.Port();
    client.Settings.ProxyUsername = "pu";
    client.Settings.ProxyPassword = "pp";
    client.Get();
    ASSERT_TRUE(rec.Wait());
    EXPECT_EQ(rec.Body, "via proxy");
    const auto requests = proxy.Requests();
    ASSERT_FALSE(requests.empty());
    // A proxy is sent the whole address as the target, not just the path, while Host carries the
    // name without the default port.
    EXPECT_EQ(requests.back().Target, "http://site.test/page");
    EXPECT_EQ(requests.back().Header("Host"), "site.test");
    // The Base64 form of "pu:pp". The last request is the one checked, so an earlier one without
    // the login would not matter.
    EXPECT_EQ(requests.back().Header("Proxy-Authorization"), "Basic cHU6cHA=");
}

TEST(HttpClient, Socks5WithLoginCarriesTheHostName) {
    HttpTestServer::Options options;
    options.Socks5 = true;
    options.SocksUser = "su";
    // The colon shows that name and password travel as separate fields: joined as "su:s:p" and
    // split at the wrong colon, the user would arrive as "su:s".
    options.SocksPassword = "s:p";
    HttpTestServer server(options);
    server.Route("/page", HttpTestResponse::Text("via socks"));
    HttpClient client;
    HttpRecorder rec(client);
    // Port 81 is not the default, so the target "site.test:81" shows that both the name and the
    // port reach the SOCKS server unresolved.
    client.Settings.Url = "http://site.test:81/page";
    client.Settings.SocksServer = "127.0.0.1";
    client.Settings.SocksPort = server.SocksPort();
    client.Settings.SocksAuthentication = true;
    client.Settings.SocksUsercode = "su";
    client.Settings.SocksPassword = "s:p";
    client.Get();
    ASSERT_TRUE(rec.Wait());
    EXPECT_EQ(client.Failure(), HttpFailure::None) << client.ErrorText();
    EXPECT_EQ(rec.Body, "via socks");
    const auto request = server.Requests().at(0);
    EXPECT_EQ(request.SocksTarget, "site.test:81");
    EXPECT_EQ(request.SocksUser, "su");

    // Without the login the SOCKS server turns the client away.
    HttpRecorder refused(client);
    // The second recorder has taken over the client's handlers. It is needed because the first one
    // has already counted a finished transfer, so its Wait would return at once.
    client.Settings.SocksAuthentication = false;
    client.Get();
    ASSERT_TRUE(refused.Wait());
    EXPECT_EQ(client.Failure(), HttpFailure::ConnectError);
}

struct NoProxyCase {
    const char* Name;
    const char* NoProxy; // the environment's list of hosts to reach directly
    bool Socks;          // the SOCKS server instead of the HTTP proxy
};

// GoogleTest finds this operator when it prints a parameter; without it a failing case would be
// shown as raw bytes.
std::ostream& operator<<(std::ostream& out, const NoProxyCase& c) {
    return out << c.Name;
}

class HttpClientNoProxy : public ::testing::TestWithParam<NoProxyCase> {};

// Proxy settings come from the program's options only: NO_PROXY of the
// environment sends nothing around the configured proxy or SOCKS server.
TEST_P(HttpClientNoProxy, LeavesTheConfiguredProxyInPlace) {
    const NoProxyCase& c = GetParam();
    HttpTestServer::Options options;
    options.Socks5 = c.Socks;
    HttpTestServer server(options);
    server.Route("/page", HttpTestResponse::Text("via the proxy"));
    // Both spellings are set because libraries differ in which one they read. The two objects live
    // until the test ends, so the transfer runs with them in place.
    const testsupport::ScopedEnvironment upper("NO_PROXY", std::string(c.NoProxy));
    const testsupport::ScopedEnvironment lower("no_proxy", std::string(c.NoProxy));
    HttpClient client;
    HttpRecorder rec(client);
    // A reserved name that only the proxy sees: nothing resolves it here.
    client.Settings.Url = "http://site.test/page";
    if (c.Socks) {
        client.Settings.SocksServer = "127.0.0.1";
        client.Settings.SocksPort = server.SocksPort();
    } else {
        client.Settings.ProxyHost = "127.0.0.1";
        client.Settings.ProxyPort = server.Port();
    }
    client.Get();
    ASSERT_TRUE(rec.Wait());
    EXPECT_EQ(client.Failure(), HttpFailure::None) << client.ErrorText();
    EXPECT_EQ(rec.Body, "via the proxy");
    // The one request must have come through the configured server, as the host name cannot be
    // reached directly.
    EXPECT_EQ(server.RequestCount(), 1u);
}

// The lists cover a wildcard, the exact host and a domain suffix. The names become part of the
// test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, HttpClientNoProxy,
                         ::testing::Values(NoProxyCase{"AllHostsProxy", "*", false},
                                           NoProxyCase{"TheHostProxy", "site.test", false},
                                           NoProxyCase{"AllHostsSocks", "*", true},
                                           NoProxyCase{"TheHostSocks", ".test", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
