/*
 * Runs an HttpClient against a local server that stalls, hangs up, cuts its answer short or
 * trickles it, and against addresses that cannot be reached, and checks which HttpFailure and
 * which texts each ending leaves behind. A test fills in Settings, starts the transfer with Get
 * and then runs the event loop, through the recorder's Wait or directly, until the done event; the
 * results are read from the client after that. Further tests end a transfer from the owner's side:
 * by Stop, by an exception out of the data handler, or by destroying the client. Handlers that
 * wrap others are installed after the recorder is attached, so that its own are still called.
 */
#include "platform/http/HttpClient.h"
#include "tests/platform/http/HttpRecorder.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/HttpTestServer.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cerrno>
#include <stdexcept>

using platform::HttpClient;
using platform::HttpFailure;
using testsupport::ClosedPort;
using testsupport::HttpRecorder;
using testsupport::HttpTestResponse;
using testsupport::HttpTestServer;
using namespace std::chrono_literals;

namespace {

// One row of the failure table. A row with a Path has Response served there and leaves Url empty;
// a row with an empty Path never touches the server's routes, so its Response is unused and its
// Url must be complete.
struct FailureCase {
    const char* Name;
    const char* Path; // on the test server; empty: Url is used as it stands
    std::string Url;
    HttpTestResponse Response;
    HttpFailure Expected;
    const char* Body; // what arrived before the end
    bool Header;      // a response header was complete
};

// GoogleTest prints a parameter through this operator when a test fails; without it the struct
// would be shown as raw bytes.
std::ostream& operator<<(std::ostream& out, const FailureCase& c) {
    return out << c.Name;
}

// The request is taken but no header comes back, so the time-out is the only thing that can end
// the transfer.
HttpTestResponse Stalling() {
    HttpTestResponse r;
    r.Stall = true;
    return r;
}

// Four of the ten body bytes are sent before the stall, so the owner must have received exactly
// "0123" when the time-out strikes.
HttpTestResponse StallingMidBody() {
    HttpTestResponse r = HttpTestResponse::Text("0123456789");
    r.StallAfterBody = 4;
    return r;
}

// The same cut as in the stalling body, but the connection closes: the row expects Aborted at once
// instead of TimedOut, again with "0123" delivered.
HttpTestResponse ClosingMidBody() {
    HttpTestResponse r = HttpTestResponse::Text("0123456789");
    r.CloseAfterBody = 4;
    return r;
}

// The connection closes after Bytes of the header, before its empty line.
HttpTestResponse ClosingInHeader(std::int64_t Bytes) {
    HttpTestResponse r = HttpTestResponse::Text("0123456789");
    r.CloseInHeader = Bytes;
    return r;
}

// Closes without sending a single byte of an answer. The table tells this apart from a cut inside
// the header: Closed here, Aborted there.
HttpTestResponse HangingUp() {
    HttpTestResponse r;
    r.Hangup = true;
    return r;
}

class HttpClientFailures : public ::testing::TestWithParam<FailureCase> {};

// Takes one row through a whole transfer. Whatever the cause, the end has to look the same to the
// owner: one late done event, a non-empty error text, and a status and reason phrase that stand in
// for the server's.
TEST_P(HttpClientFailures, EndWithTheirDistinction) {
    const FailureCase& c = GetParam();
    HttpTestServer server;
    std::string url = c.Url;
    // Rows about unreachable addresses skip this and keep their own Url; the server then runs
    // without being asked for anything.
    if (*c.Path != '\0') {
        server.Route(c.Path, c.Response);
        url = server.Url(c.Path);
    }
    HttpClient client;
    HttpRecorder rec(client);
    client.Settings.Url = url;
    // Short enough to keep the stalling rows quick. It applies to every row, so the others have to
    // fail for their own reason within it.
    client.Settings.TimeOut = 300ms;
    // Taken before Get, so that the elapsed time checked below covers the whole transfer.
    const auto start = std::chrono::steady_clock::now();
    client.Get();
    EXPECT_EQ(rec.DoneCount, 0); // even an early failure ends later, never inside Get
    ASSERT_TRUE(rec.Wait());
    EXPECT_EQ(client.Failure(), c.Expected)
        << platform::HttpFailureName(client.Failure()) << ": " << client.ErrorText();
    EXPECT_EQ(rec.Body, c.Body);
    EXPECT_EQ(client.HeaderReceived(), c.Header);
    EXPECT_FALSE(client.ErrorText().empty());
    // A failed transfer reports 404 with the error text as its reason phrase, even when the
    // server's complete header had already arrived, as in StallInBody.
    EXPECT_EQ(client.StatusCode(), 404);
    EXPECT_EQ(client.ReasonPhrase(), client.ErrorText());
    // The done event has to be the last one recorded, and it carries the name of the failure, such
    // as "done:TimedOut".
    EXPECT_EQ(rec.Events.back(), std::string("done:") + platform::HttpFailureName(c.Expected));
    // Only a time-out has a lower bound on its duration: ending before 300 ms would mean that the
    // limit was cut short.
    if (c.Expected == HttpFailure::TimedOut) {
        EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
        EXPECT_EQ(client.ErrorText(), "Operation timed out");
    }
}

// The values are computed when the tests are registered, so ClosedPort picks its port before any
// test runs. The header cuts are counted in bytes: the status line with its line break is 17 bytes
// long, so that row closes exactly between the status line and the first header line, while 45
// falls further on among the lines. Both leave the header incomplete, hence false in the last
// column.
INSTANTIATE_TEST_SUITE_P(
    Table, HttpClientFailures,
    ::testing::Values(
        FailureCase{"Refused",
                    "",
                    "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/",
                    {},
                    HttpFailure::CantConnect,
                    "",
                    false},
        FailureCase{"NotResolved",
                    "",
                    "http://files.example.invalid/a.html",
                    {},
                    HttpFailure::CantResolve,
                    "",
                    false},
        FailureCase{"NotResolvedTrailingDot",
                    "",
                    "http://INVALID./",
                    {},
                    HttpFailure::CantResolve,
                    "",
                    false},
        FailureCase{
            "OtherScheme", "", "ftp://127.0.0.1/file", {}, HttpFailure::ConnectError, "", false},
        FailureCase{
            "NotAnAddress", "", "no address at all", {}, HttpFailure::ConnectError, "", false},
        FailureCase{"StallBeforeHeader", "/stall", "", Stalling(), HttpFailure::TimedOut, "",
                    false},
        FailureCase{"StallInBody", "/stall-body", "", StallingMidBody(), HttpFailure::TimedOut,
                    "0123", true},
        FailureCase{"ClosedInBody", "/cut", "", ClosingMidBody(), HttpFailure::Aborted, "0123",
                    true},
        FailureCase{"ClosedBeforeHeader", "/hangup", "", HangingUp(), HttpFailure::Closed, "",
                    false},
        FailureCase{"ClosedAfterStatusLine", "/cut-status", "",
                    ClosingInHeader(std::string_view("HTTP/1.1 200 OK\r\n").size()),
                    HttpFailure::Aborted, "", false},
        FailureCase{"ClosedAmongHeaderLines", "/cut-lines", "", ClosingInHeader(45),
                    HttpFailure::Aborted, "", false}),
    [](const auto& info) { return std::string(info.param.Name); });

// A server that sends a byte now and then is never idle: the transfer ends
// because it stays below the speed floor for a whole time-out.
TEST(HttpClient, TransferBelowTheSpeedFloorForATimeOutEndsTimedOut) {
    HttpTestServer server;
    // One byte each 100 ms is 10 bytes a second, and the whole body would take about 20 seconds.
    // Each gap is well inside the 300 ms time-out, so an idle check alone would never end this
    // transfer.
    HttpTestResponse trickle = HttpTestResponse::Text(std::string(200, 't'));
    trickle.Chunked = true;
    trickle.ChunkSize = 1;
    trickle.ChunkDelay = 100ms;
    server.Route("/trickle", trickle);
    HttpClient client;
    HttpRecorder rec(client);
    client.Settings.Url = server.Url("/trickle");
    client.Settings.TimeOut = 300ms;
    client.Get();
    ASSERT_TRUE(rec.Wait());
    EXPECT_EQ(client.Failure(), HttpFailure::TooSlow)
        << platform::HttpFailureName(client.Failure()) << ": " << client.ErrorText();
    // Some of the body may have been delivered, but not all of it: a complete body would mean that
    // the speed floor was not applied.
    EXPECT_LT(rec.Body.size(), 200u);
}

// Each failure says what happened, in words a user reads in the copy's
// errors: none of them is the text of a library's or the system's code.
TEST(HttpClient, FailuresSayWhatHappened) {
    // Text is compared word for word with ErrorText, so changing a message in the client means
    // changing it here too.
    struct Case {
        const char* Name;
        HttpTestResponse Response;
        HttpFailure Expected;
        const char* Text;
    };
    HttpTestResponse trickle = HttpTestResponse::Text(std::string(200, 't'));
    // One byte each 50 ms is 20 bytes a second, far below the 256 named in the expected text, and
    // the 200 bytes would need 10 seconds against a time-out of one.
    trickle.BodyByteDelay = 50ms;
    HttpTestResponse longLine = HttpTestResponse::Text("body");
    // A single line of 204800 characters, about twice the 100 KB that the message gives as the
    // limit.
    longLine.Headers.emplace_back("X-Long", std::string(200 * 1024, 'x'));
    const Case cases[] = {
        {"hangup", HangingUp(), HttpFailure::Closed,
         "The server closed the connection without an answer"},
        {"trickle", trickle, HttpFailure::TooSlow,
         "The server sent less than 256 bytes a second for 1 second"},
        {"long-header-line", longLine, HttpFailure::Aborted,
         "The answer's header was too large (a header line over 100 KB)"},
    };
    HttpTestServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        server.Route(std::string("/") + c.Name, c.Response);
        HttpClient client;
        HttpRecorder rec(client);
        client.Settings.Url = server.Url(std::string("/") + c.Name);
        // This value shows up in the trickle row's expected text, "for 1 second"; the two have to
        // be changed together.
        client.Settings.TimeOut = 1s;
        client.Get();
        ASSERT_TRUE(rec.Wait());
        EXPECT_EQ(client.Failure(), c.Expected) << platform::HttpFailureName(client.Failure());
        EXPECT_EQ(client.ErrorText(), c.Text);
        // These failures come from what the server did with a working connection, so there is no
        // socket error to report.
        EXPECT_EQ(client.SocketErrorCode(), 0);
    }
}

// The counterpart to the zero expected above: when the connection itself fails, the system's error
// number is kept for the owner.
TEST(HttpClient, RefusedConnectionCarriesTheSocketError) {
    HttpClient client;
    HttpRecorder rec(client);
    client.Settings.Url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
    client.Get();
    ASSERT_TRUE(rec.Wait());
    EXPECT_EQ(client.SocketErrorCode(), ECONNREFUSED);
}

// An exception thrown by the owner's data handler does not escape into the event loop. It ends the
// transfer as WriteError, and its what() text becomes the error message.
TEST(HttpClient, OwnerRefusingDataEndsAsWriteError) {
    HttpTestServer server;
    // Large enough to reach the handler in more than one block; a body delivered in a single block
    // would never get to the throw.
    server.Route("/big", HttpTestResponse::Text(std::string(200000, 'b')));
    HttpClient client;
    HttpRecorder rec(client);
    int blocks = 0;
    // This replaces the data handler, so the blocks are counted here and not gathered in rec.Body.
    // The first block is accepted, to show that a refusal in the middle of a body works.
    client.OnData = [&](std::string_view) {
        if (++blocks == 2) {
            throw std::runtime_error("No space left on device");
        }
    };
    client.Settings.Url = server.Url("/big");
    client.Get();
    ASSERT_TRUE(rec.Wait());
    EXPECT_EQ(client.Failure(), HttpFailure::WriteError);
    EXPECT_EQ(client.ErrorMessage(), "No space left on device");
    EXPECT_EQ(client.ErrorText(), "No space left on device");
    // A count of 3 or more would mean that data was still handed over after the owner had refused
    // it.
    EXPECT_EQ(blocks, 2);
}

// Stop from inside each event: the transfer is over when Stop returns, its
// done event came from inside Stop, and nothing of it follows.
class HttpClientStopInside : public ::testing::TestWithParam<const char*> {};

// One transfer passes through all five events: /moved answers 301 and leads to /page, which sets a
// cookie and has a body. The parameter picks the event from which Stop is called; the outcome must
// be the same for each.
TEST_P(HttpClientStopInside, EndsTheTransferAtOnce) {
    const std::string where = GetParam();
    HttpTestServer server;
    HttpTestResponse page = HttpTestResponse::Text(std::string(100000, 'p'));
    page.Headers.emplace_back("Set-Cookie", "c=1");
    server.Route("/page", page);
    server.Route("/moved", HttpTestResponse::Redirect(301, "/page"));

    HttpClient client;
    HttpRecorder rec(client);
    // Stop itself raises a state change and the done event, and an event such as data could come
    // more than once. The flag is set before Stop is called, so that a handler entered again does
    // not stop a second time.
    bool stopped = false;
    auto stopHere = [&] {
        if (!stopped) {
            stopped = true;
            // The two markers go into the recorder's own list, so the order of the events relative
            // to the call of Stop can be read from it.
            rec.Add("stop");
            client.Stop();
            rec.Add("stop returned");
            EXPECT_EQ(client.State(), platform::HttpState::Ready);
        }
    };
    if (where == "state") {
        // The previous handler is copied before it is replaced, and captured by value because this
        // local ends with its block while the new handler lives on. It runs first, so the event
        // that triggers Stop is recorded ahead of "stop".
        auto inner = client.OnStateChange;
        client.OnStateChange = [&, inner] {
            inner();
            // WaitingHeader is first reached for /moved, so in this case the transfer ends before
            // any answer has been seen.
            if (client.State() == platform::HttpState::WaitingHeader) {
                stopHere();
            }
        };
    } else if (where == "cookie") {
        auto inner = client.OnCookie;
        // Only /page sends a cookie, so this stop comes after the redirection has been followed.
        client.OnCookie = [&, inner](const std::string& c, const std::string& u) {
            inner(c, u);
            stopHere();
        };
    } else if (where == "header") {
        auto inner = client.OnHeaderEnd;
        client.OnHeaderEnd = [&, inner] {
            inner();
            stopHere();
        };
    } else if (where == "relocation") {
        auto inner = client.OnRelocation;
        client.OnRelocation = [&, inner](const std::string& url) {
            inner(url);
            stopHere();
        };
    } else {
        auto inner = client.OnData;
        // The body of a redirecting answer is not delivered, so the first block seen here belongs
        // to /page.
        client.OnData = [&, inner](std::string_view data) {
            inner(data);
            stopHere();
        };
    }
    client.Settings.Url = server.Url("/moved");
    client.Get();
    ASSERT_TRUE(rec.Wait());
    testsupport::RunEventLoopFor(100ms); // nothing more may come
    // Guards the iterator arithmetic on the next line: with fewer than four events, end() - 4
    // would point before the beginning.
    ASSERT_GE(rec.Events.size(), 4u);
    const std::vector<std::string> tail(rec.Events.end() - 4, rec.Events.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{"stop", "state:Ready", "done:Aborted", "stop returned"}));
    EXPECT_EQ(rec.DoneCount, 1);
    EXPECT_EQ(client.Failure(), HttpFailure::Aborted);
    // Stopping looks like any other failure to the owner: 404 in place of the server's status, and
    // the error text as the reason.
    EXPECT_EQ(client.StatusCode(), 404);
    EXPECT_EQ(client.ReasonPhrase(), "Request aborted");
}

INSTANTIATE_TEST_SUITE_P(Events, HttpClientStopInside,
                         ::testing::Values("state", "cookie", "header", "relocation", "data"));

// Follows one client through three transfers, counted in done: /slow is stopped, /quick is started
// from the done event and stopped in turn, and /quick is then run to its end.
TEST(HttpClient, StopOutsideEventsAndARestartFromTheDoneEvent) {
    HttpTestServer server;
    HttpTestResponse slow = HttpTestResponse::Text("late");
    // Far longer than the test should take, so the answer cannot arrive before Stop.
    slow.Delay = 10s;
    server.Route("/slow", slow);
    server.Route("/quick", HttpTestResponse::Text("quick"));
    HttpClient client;
    HttpRecorder rec(client);
    client.Settings.Url = server.Url("/slow");
    client.Get();
    // Waits until the server has the request, so that Stop meets a transfer under way and not one
    // that is still connecting.
    ASSERT_TRUE(testsupport::RunEventLoopUntil([&] { return server.RequestCount() == 1; }));

    int done = 0;
    // This replaces the handler for the done event, so from here on the test waits on its own
    // counter. Only the first done event restarts the client; without that condition each Stop
    // would start another transfer.
    client.OnRequestDone = [&] {
        if (++done == 1) {
            EXPECT_EQ(client.Failure(), HttpFailure::Aborted);
            client.Settings.Url = server.Url("/quick");
            client.Get(); // the slot is reused from inside its own done event
        }
    };
    client.Stop();
    // Already 1 when Stop returns: the done event is raised inside the call, and the restart has
    // happened by then too.
    EXPECT_EQ(done, 1);
    client.Stop(); // stopping the restarted transfer, and then an idle client: harmless
    client.Stop();
    // The second Stop ended the restarted transfer and raised its done event; the third found
    // nothing running and raised none.
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(client.IsBusy());

    // The old handler only acts on the first event, so a plain counter is enough now. The address
    // is still /quick, set in that handler.
    client.OnRequestDone = [&] { ++done; };
    client.Get();
    ASSERT_TRUE(testsupport::RunEventLoopUntil([&] { return done == 3; }));
    // Neither stopped transfer left any of its body behind.
    EXPECT_EQ(rec.Body, "quick");
}

TEST(HttpClient, TheClientMayBeDestroyedInsideItsOwnEvent) {
    HttpTestServer server;
    server.Route("/page", HttpTestResponse::Text(std::string(100000, 'x')));
    auto client = std::make_unique<HttpClient>();
    std::size_t received = 0;
    // The count is taken before reset, because reset destroys the client and with it this very
    // handler; nothing captured may be used after that line.
    client->OnData = [&](std::string_view data) {
        received += data.size();
        client.reset();
    };
    client->Settings.Url = server.Url("/page");
    client->Get();
    ASSERT_TRUE(testsupport::RunEventLoopUntil([&] { return client == nullptr; }));
    // Gives any event still queued for the destroyed client the time to show up.
    testsupport::RunEventLoopFor(50ms);
    EXPECT_GT(received, 0u);
}

// Five answers of 150 ms each make 750 ms, well over the 400 ms time-out, yet the transfer
// succeeds, because every answer starts the count again.
TEST(HttpClient, TimeOutCountsFromTheLastProgress) {
    HttpTestServer server;
    // A slow but steady server: 5 chunks 150 ms apart, each well inside the
    // time-out, together well beyond it.
    server.Route("/drip/*", [](const testsupport::HttpTestRequest& request) {
        // "/drip/" is six characters long, so "/drip/3" gives step 3. Steps 0 to 3 redirect to the
        // next one and step 4 answers with the text, which makes the four relocations expected
        // below.
        const int step = std::stoi(request.Path.substr(6));
        HttpTestResponse r =
            step < 4 ? HttpTestResponse::Redirect(302, "/drip/" + std::to_string(step + 1))
                     : HttpTestResponse::Text("end");
        r.Delay = 150ms;
        return r;
    });
    HttpClient client;
    HttpRecorder rec(client);
    client.Settings.Url = server.Url("/drip/0");
    client.Settings.TimeOut = 400ms;
    client.Get();
    ASSERT_TRUE(rec.Wait());
    EXPECT_EQ(client.Failure(), HttpFailure::None) << client.ErrorText();
    EXPECT_EQ(rec.Body, "end");
    EXPECT_EQ(client.RelocationCount(), 4);
}

// A range is asked for from a known first byte: one without it, or ending
// before it, would otherwise become "the last N bytes" of the file.
TEST(HttpClient, RangeWithoutItsBeginIsRefused) {
    HttpTestServer server;
    server.Route("/file", HttpTestResponse::Text("0123456789"));
    // In turn: no begin, an end before the begin, neither of the two, and a begin with an end that
    // is negative without being the -1 of an open range.
    const std::pair<std::int64_t, std::int64_t> ranges[] = {{-1, 4}, {6, 3}, {-7, -1}, {2, -5}};
    for (const auto& [begin, end] : ranges) {
        HttpClient client;
        HttpRecorder rec(client);
        client.Settings.Url = server.Url("/file");
        client.Settings.RangeBegin = begin;
        client.Settings.RangeEnd = end;
        client.Get();
        // The refusal is not thrown out of Get; it arrives through the event loop as an ordinary
        // failed transfer.
        ASSERT_TRUE(rec.Wait());
        EXPECT_EQ(client.Failure(), HttpFailure::ConnectError) << begin << " to " << end;
        EXPECT_TRUE(rec.Body.empty()) << begin << " to " << end;
    }
    // Nothing was sent for any of the four, so the refusal happens before the server is contacted.
    EXPECT_EQ(server.RequestCount(), 0u);
}

} // namespace
