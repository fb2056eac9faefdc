/*
 * Runs an ad hoc downloader against small local HTTP servers and checks which results,
 * relocations, cookies and files come out of it. A test sets routes, queues requests, then drives
 * the event loop itself, since the results arrive through handlers called while that loop runs.
 * The requests of one downloader share a queue, so several tests depend on the order in which they
 * were queued. Where a test must show that something does not happen, it lets the loop run on for
 * a fixed time and counts again.
 */
#include "engine/pool/AdHocDownloader.h"

#include "foundation/Logging.h"
#include "platform/ReadFile.h"
#include "sites/CookieList.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FileText.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::HttpTestResponse;
using testsupport::HttpTestServer;
using testsupport::ReadFileText;
using testsupport::RunEventLoopUntil;

namespace {

// A downloader on a pool of its own that records what it reports.
struct AdHoc {
    // Both handlers capture this, so an AdHoc has to stay at the address where it was built; a
    // copy would keep reporting into the first one.
    AdHoc() {
        Downloader.OnDone = [this](TAdHocDownloader&, const TDownloadResult& Result) {
            Results.push_back(Result);
        };
        Downloader.OnRelocation = [this](TAdHocDownloader&, const std::string& NewURL) {
            Relocations.push_back(NewURL);
        };
    }
    // Asks for at least Count results, so it also succeeds when more arrive than expected. A test
    // that cares about the exact number compares Results.size() itself after further loop time.
    bool WaitForResults(std::size_t Count) {
        return RunEventLoopUntil([&] { return Results.size() >= Count; });
    }
    std::string File(const std::string& Name) const { return Folder + Name; }

    std::string Folder = testsupport::MakeTempFolder("adhoc");
    // Declared before Downloader, which is built on it. Members are destroyed in reverse order, so
    // the downloader goes first and its pool after it.
    TDownloader Pool;
    TAdHocDownloader Downloader{Pool};
    std::vector<TDownloadResult> Results;
    std::vector<std::string> Relocations;
};

// Points the event log at a file for the test's length.
struct LogFile {
    // Name is set by its member initialiser before this body runs, so the log gets a finished
    // path. A LogFile has to exist before the requests whose lines a test wants to read.
    LogFile() { GetLog().SetFileName(Name); }
    ~LogFile() { GetLog().SetFileName(""); }
    std::string Text() const { return ReadFileText(Name); }
    std::string Name = testsupport::MakeTempFolder("log") + "Log.log";
};

TEST(AdHocDownloader, RunsItsRequestsInOrderAndGivesBackTheirNumbers) {
    HttpTestServer Server;
    Server.Route("/one", HttpTestResponse::Text("first"));
    Server.Route("/two", HttpTestResponse::Text("second"));
    AdHoc Test;
    // The last argument is the caller's own number. It comes back as FileIndex in the result,
    // which is how a caller tells its requests apart.
    Test.Downloader.Get(Server.Url("/one"), Test.File("one"), 1);
    Test.Downloader.Get(Server.Url("/two"), Test.File("two"), 2);
    ASSERT_TRUE(Test.WaitForResults(2));
    EXPECT_EQ(Test.Results[0].FileIndex, 1);
    EXPECT_EQ(Test.Results[1].FileIndex, 2);
    EXPECT_EQ(Test.Results[0].State, TDownloadState::Success);
    EXPECT_EQ(ReadFileText(Test.File("one")), "first");
    EXPECT_EQ(ReadFileText(Test.File("two")), "second");
    EXPECT_TRUE(Test.Relocations.empty());
}

TEST(AdHocDownloader, FollowsARedirectionIntoTheSameFile) {
    HttpTestServer Server;
    // The target is given as a full address, and the same full address is expected back in
    // Relocations.
    Server.Route("/old", HttpTestResponse::Redirect(302, Server.Url("/new")));
    Server.Route("/new", HttpTestResponse::Text("moved here"));
    AdHoc Test;
    Test.Downloader.Get(Server.Url("/old"), Test.File("page"), 7);
    ASSERT_TRUE(Test.WaitForResults(1));
    // The condition is never true, so this simply runs the loop for 100 ms. A second result, say
    // one for the redirection itself, would arrive in that time and break the exact count below.
    RunEventLoopUntil([] { return false; }, std::chrono::milliseconds(100));
    ASSERT_EQ(Test.Results.size(), 1u);
    EXPECT_EQ(Test.Results[0].State, TDownloadState::Success);
    // The number given for the old address must survive the redirection, as the caller knows the
    // request by nothing else.
    EXPECT_EQ(Test.Results[0].FileIndex, 7);
    EXPECT_EQ(Test.Relocations, std::vector<std::string>{Server.Url("/new")});
    EXPECT_EQ(ReadFileText(Test.File("page")), "moved here");
    EXPECT_FALSE(Test.Downloader.RedirectPending());
    // One request for each address, over the one kept-alive connection.
    EXPECT_EQ(Server.RequestCount(), 2u);
    EXPECT_EQ(Server.ConnectionCount(), 1);
}

// The parameter is the HTTP status with which /login redirects.
class AdHocPostRedirects : public ::testing::TestWithParam<int> {};

// Whatever the status, the new address gets one GET without a body, and the
// form is posted once.
TEST_P(AdHocPostRedirects, AreFollowedByOneGetWithoutBody) {
    HttpTestServer Server;
    Server.Route("/login", HttpTestResponse::Redirect(GetParam(), Server.Url("/welcome")));
    Server.Route("/welcome", HttpTestResponse::Text("hello"));
    AdHoc Test;
    // Post takes the number before the file name, the other way round from Get.
    Test.Downloader.Post(Server.Url("/login"), "user=me", 3, Test.File("welcome"));
    ASSERT_TRUE(Test.WaitForResults(1));
    EXPECT_EQ(Test.Results[0].State, TDownloadState::Success);
    const auto Requests = Server.Requests();
    ASSERT_EQ(Requests.size(), 2u);
    EXPECT_EQ(Requests[0].Method, "POST");
    EXPECT_EQ(Requests[0].Body, "user=me");
    EXPECT_EQ(Requests[1].Path, "/welcome");
    // A GET with an empty body shows that the form data did not travel on to the new address.
    EXPECT_EQ(Requests[1].Method, "GET");
    EXPECT_EQ(Requests[1].Body, "");
    EXPECT_EQ(ReadFileText(Test.File("welcome")), "hello");
}

// HTTP lets 307 and 308 repeat the method and body, but here they are held to the same single GET
// as the other three.
INSTANTIATE_TEST_SUITE_P(Statuses, AdHocPostRedirects, ::testing::Values(301, 302, 303, 307, 308));

TEST(AdHocDownloader, WithoutFollowingARedirectionEndsAsLocationChange) {
    HttpTestServer Server;
    Server.Route("/old", HttpTestResponse::Redirect(301, Server.Url("/new")));
    Server.Route("/new", HttpTestResponse::Text("moved here"));
    AdHoc Test;
    // Set before the request is queued. The relocation is still reported, but it is left to the
    // caller to act on it.
    Test.Downloader.FollowRedirects = false;
    Test.Downloader.Get(Server.Url("/old"), Test.File("page"), 1);
    ASSERT_TRUE(Test.WaitForResults(1));
    EXPECT_EQ(Test.Results[0].State, TDownloadState::LocationChange);
    EXPECT_EQ(Test.Relocations.size(), 1u);
    // No value means that the file cannot be read: the redirection's own answer must not end up
    // under the requested name.
    EXPECT_FALSE(platform::ReadFileBytes(Test.File("page")).has_value());
    EXPECT_EQ(Server.RequestCount(), 1u);
}

TEST(AdHocDownloader, ARedirectionLoopEndsAfterTwentyRedirections) {
    HttpTestServer Server;
    // The two addresses point at each other, so the chain has no natural end and the limit alone
    // stops it.
    Server.Route("/a", HttpTestResponse::Redirect(302, Server.Url("/b")));
    Server.Route("/b", HttpTestResponse::Redirect(302, Server.Url("/a")));
    Server.Route("/next", HttpTestResponse::Text("next"));
    AdHoc Test;
    Test.Downloader.Get(Server.Url("/a"), Test.File("loop"), 1);
    Test.Downloader.Get(Server.Url("/next"), Test.File("next"), 2);
    ASSERT_TRUE(Test.WaitForResults(2));
    // Time for a further round of the loop or a third result to show up, before the exact counts
    // below are taken.
    RunEventLoopUntil([] { return false; }, std::chrono::milliseconds(200));
    ASSERT_EQ(Test.Results.size(), 2u);
    // The follow-up of a redirection queues behind the request after it.
    EXPECT_EQ(Test.Results[0].FileIndex, 2);
    EXPECT_EQ(Test.Results[0].State, TDownloadState::Success);
    // After twenty followed, the twenty-first redirection is the result.
    EXPECT_EQ(Test.Results[1].FileIndex, 1);
    EXPECT_EQ(Test.Results[1].State, TDownloadState::LocationChange);
    // The redirection that is not followed is reported too: 20 followed and 1 refused make 21.
    EXPECT_EQ(Test.Relocations.size(), 21u);
    // The loop takes the first request and 20 follow-ups, which is 21; /next adds one more and
    // makes 22.
    EXPECT_EQ(Server.RequestCount(), 22u);
}

TEST(AdHocDownloader, KeepsCookiesAcrossRequestsAndLogsOnlyTheirNames) {
    HttpTestServer Server;
    HttpTestResponse First = HttpTestResponse::Text("first");
    First.Headers.push_back({"Set-Cookie", "session=s3cr3tvalue; Path=/"});
    Server.Route("/first", First);
    Server.Route("/second", HttpTestResponse::Text("second"));
    // Stands before the downloader, so the log already goes to this file when the first request
    // runs.
    const LogFile Log;
    TCookieList Cookies;
    AdHoc Test;
    // The downloader gets a pointer to the test's own list. Cookies is declared before Test and
    // therefore outlives the downloader that uses it.
    Test.Downloader.Cookies = &Cookies;
    std::vector<std::string> Received;
    Test.Downloader.OnCookie = [&](TAdHocDownloader&, const std::string& Text,
                                   const std::string& URL) {
        Received.push_back(Text);
        // Checked inside the handler, because the address is known only during the call; Received
        // keeps just the text.
        EXPECT_EQ(URL, Server.Url("/first"));
    };
    // Both queued before the first answer came.
    Test.Downloader.Get(Server.Url("/first"), Test.File("first"), 1);
    Test.Downloader.Get(Server.Url("/second"), Test.File("second"), 2);
    ASSERT_TRUE(Test.WaitForResults(2));

    EXPECT_EQ(Received, std::vector<std::string>{"session=s3cr3tvalue; Path=/"});
    EXPECT_EQ(Cookies.Count(), 1);
    const auto Requests = Server.Requests();
    ASSERT_EQ(Requests.size(), 2u);
    EXPECT_FALSE(Requests[0].HasHeader("Cookie"));
    // The second request was already queued when the cookie arrived, so its header has to be made
    // up when the request starts, not when it is queued. The Path attribute stays out of it.
    EXPECT_EQ(Requests[1].Header("Cookie"), "session=s3cr3tvalue");

    const std::string Text = Log.Text();
    // The line break right after the name proves that nothing follows it on the line. The last
    // check then looks for the value anywhere in the log.
    EXPECT_NE(Text.find("RcvdCookie: session\r\n"), std::string::npos) << Text;
    EXPECT_NE(Text.find("Cookies: session\r\n"), std::string::npos) << Text;
    EXPECT_EQ(Text.find("s3cr3tvalue"), std::string::npos) << Text;
}

TEST(AdHocDownloader, AbortEndsTheRunningTransferAndDropsTheQueue) {
    HttpTestServer Server;
    HttpTestResponse Stall;
    Stall.Stall = true;
    // The test needs a transfer that is still running when Abort is called, hence a route that
    // stalls.
    Server.Route("/stall", Stall);
    Server.Route("/later", HttpTestResponse::Text("later"));
    AdHoc Test;
    Test.Downloader.Get(Server.Url("/stall"), Test.File("stall"), 1);
    Test.Downloader.Get(Server.Url("/later"), Test.File("later"), 2);
    // Waits until the server has seen the request. An earlier Abort could find both requests still
    // queued and would test something else.
    ASSERT_TRUE(RunEventLoopUntil([&] { return Server.RequestCount() == 1; }));
    Test.Downloader.Abort();
    // The queue must be empty as soon as Abort returns, while the result of the running transfer
    // is waited for below.
    EXPECT_EQ(Test.Downloader.QueueCount(), 0);
    ASSERT_TRUE(Test.WaitForResults(1));
    EXPECT_EQ(Test.Results[0].FileIndex, 1);
    EXPECT_EQ(Test.Results[0].State, TDownloadState::Aborted);
    // If /later had survived in the queue, it would reach the server or report within this time.
    RunEventLoopUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(Test.Results.size(), 1u);
    EXPECT_EQ(Server.RequestCount(), 1u);
}

// The news feed and the browser wizard free the downloader and its pool
// from inside the downloader's done event.
TEST(AdHocDownloader, FreedWithItsPoolInsideItsDoneEvent) {
    HttpTestServer Server;
    Server.Route("/one", HttpTestResponse::Text("first"));
    Server.Route("/two", HttpTestResponse::Text("second"));
    auto Pool = std::make_unique<TDownloader>();
    auto Downloader = std::make_unique<TAdHocDownloader>(*Pool);
    int Reports = 0;
    Downloader->OnDone = [&](TAdHocDownloader&, const TDownloadResult& Result) {
        // As an owner's method would: this handler goes with the downloader.
        auto& Owned = Downloader;
        auto& OwnedPool = Pool;
        // Counted before the resets: Reports is reached through the handler's captures, and they
        // are destroyed with the downloader.
        ++Reports;
        EXPECT_EQ(Result.State, TDownloadState::Success);
        // The downloader goes before the pool it was built on. From here on the handler may use
        // just its local references, which name the test's own variables and not the destroyed
        // captures.
        Owned.reset();
        OwnedPool.reset();
    };
    const std::string Folder = testsupport::MakeTempFolder();
    Downloader->Get(Server.Url("/one"), Folder + "one", 1);
    Downloader->Get(Server.Url("/two"), Folder + "two", 2);
    ASSERT_TRUE(RunEventLoopUntil([&] { return Reports > 0; }));
    // /two was still to come when the downloader was freed; a report of it would raise the count
    // to 2 in this time.
    RunEventLoopUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(Reports, 1);
    // Pool is reset on the handler's last line, so null here also shows that the handler ran to
    // its end.
    EXPECT_EQ(Pool, nullptr);
}

TEST(AdHocDownloader, FreedWhileATransferRunsReportsNothing) {
    HttpTestServer Server;
    HttpTestResponse Slow = HttpTestResponse::Text("slow");
    Slow.Delay = std::chrono::milliseconds(300);
    // A cookie gives the answer a second way to report: both handlers below add to the same
    // counter, so either of them would be noticed.
    Slow.Headers.push_back({"Set-Cookie", "a=b"});
    Server.Route("/slow", Slow);
    TDownloader Pool;
    int Reports = 0;
    {
        TAdHocDownloader Downloader(Pool);
        Downloader.OnDone = [&](TAdHocDownloader&, const TDownloadResult&) { ++Reports; };
        Downloader.OnCookie = [&](TAdHocDownloader&, const std::string&, const std::string&) {
            ++Reports;
        };
        Downloader.Get(Server.Url("/slow"), testsupport::MakeTempFolder() + "slow", 1);
        // The block is left once the request is at the server, so the downloader is destroyed in
        // the middle of its transfer and not before it.
        ASSERT_TRUE(RunEventLoopUntil([&] { return Server.RequestCount() == 1; }));
    }
    // The pool lives on, but the destroyed downloader must not have left a client in it.
    EXPECT_TRUE(Pool.Clients().Count() == 0);
    // The answer is held back for 300 ms, so 500 ms is long enough for it to arrive and reach a
    // handler that was still attached.
    RunEventLoopUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_EQ(Reports, 0);
}

} // namespace

TEST(AdHocDownloader, SendsALoginOnlyToTheOriginItWasGivenFor) {
    HttpTestServer Login;
    HttpTestServer Elsewhere;
    HttpTestResponse Protected = HttpTestResponse::Redirect(302, Elsewhere.Url("/landing"));
    // With a user and password on the route, the server asks for a login before it gives the
    // redirection.
    Protected.User = "ann";
    Protected.Password = "s3cret";
    Login.Route("/members", Protected);
    // The other server asks for a login too: it must not get this one.
    HttpTestResponse Landing = HttpTestResponse::Text("welcome");
    Landing.User = "ann";
    Landing.Password = "s3cret";
    Elsewhere.Route("/landing", Landing);
    AdHoc Test;
    Test.Downloader.Get(Login.Url("/members"), Test.File("page"), 1, {"ann", "s3cret"});
    // The same way again by POST, since both kinds of request carry a login and both are
    // redirected.
    Test.Downloader.Post(Login.Url("/members"), "a=b", 2, Test.File("post"), {"ann", "s3cret"});
    ASSERT_TRUE(Test.WaitForResults(2));
    // The follow-up arrives without a login, so the other server's refusal is the final result.
    EXPECT_EQ(Test.Results[0].StatusCode, 401);

    bool LoggedIn = false;
    for (const auto& Request : Login.Requests()) {
        // One request with the header is enough; the loop does not demand it of the others.
        LoggedIn = LoggedIn || Request.HasHeader("Authorization");
        // An @ would mean that the login was written into the request's address instead of its
        // header.
        EXPECT_EQ(Request.Target.find('@'), std::string::npos) << Request.Target;
    }
    EXPECT_TRUE(LoggedIn);
    // One follow-up for the GET and one for the POST. Without this check, the loop below would
    // also pass if neither had arrived.
    ASSERT_GE(Elsewhere.RequestCount(), 2u);
    for (const auto& Request : Elsewhere.Requests()) {
        EXPECT_FALSE(Request.HasHeader("Authorization")) << Request.Target;
    }
}
