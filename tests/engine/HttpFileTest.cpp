/*
 * Drives a TMyHTTP against a local test server and checks how transfers end: state, status, reason
 * text and what the receive file holds. FileTransfer owns the client, starts it and runs the event
 * loop until the done event, which must not come inside Get. Small builders such as Typed and Cut
 * shape the server's answers. Two tables cover endings and filters, each row with a fresh server
 * and client, and the tests between them cover several transfers in a row or events in
 * mid-transfer. File size limits count in units of 1024 bytes, time-outs in seconds.
 */
#include "engine/pool/HttpFile.h"
#include "foundation/DateTime.h"
#include "foundation/GlobalOptions.h"
#include "platform/FreeSpace.h"
#include "platform/ReadFile.h"
#include "sites/FilterList.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/EventLoop.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

using testsupport::HttpTestResponse;
using testsupport::HttpTestServer;
using namespace std::chrono_literals;

namespace {

// The same moment as StoredDate(37, 0), which the date tests rely on.
const char* const kLastModified = "Sun, 06 Nov 1994 08:49:37 GMT";
// Goes with status 404 when the client itself ends a transfer after the header. A 404 alone
// therefore does not say that the server lacks the file; the reason text tells the two apart.
const char* const kAbortText = "Request aborted";
const char* const kRedirected = "The file was redirected to another file";
// What the receive file holds before each transfer of the tables: the copy a
// transfer that does not succeed must leave as it was.
const char* const kStored = "stored copy";

// One TMyHTTP with an owner that counts done events and, as the pool does,
// sets StopOnRelocation when a redirection is announced.
struct FileTransfer {
    FileTransfer() {
        // The handlers capture this, so a FileTransfer must stay where it was built and not be
        // copied or moved.
        Http.OnDone = [this] { ++Done; };
        Http.OnRelocation = [this](const std::string& url) {
            Relocations.push_back(url);
            // Set from within the announcement, it still takes effect for the redirection being
            // announced.
            Http.StopOnRelocation = true;
        };
        // A new folder for each object keeps transfers apart and lets a test look for leftovers by
        // checking that the folder is empty.
        Http.FileName = testsupport::MakeTempFolder("get") + "file.temp";
    }

    // Puts an earlier copy where the transfer is to store the file.
    void Store(const std::string& content) const {
        // The temporary stream is closed at the end of this statement, so the content is on disk
        // before a transfer starts.
        std::ofstream(Http.FileName, std::ios::binary) << content;
    }

    // Starts a transfer and runs the event loop until it has ended; false means the done event did
    // not come. The count is compared with its value before the start, so one object can run
    // several transfers in a row.
    bool Run(const std::string& url) {
        Http.Http.Settings.Url = url;
        const int before = Done;
        Http.Get();
        EXPECT_EQ(Done, before); // never inside Get
        return testsupport::RunEventLoopUntil([&] { return Done > before; });
    }

    std::string Body() const {
        // The marker keeps a missing file apart from an empty one.
        return platform::ReadFileBytes(Http.FileName).value_or("<no file>");
    }

    TMyHTTP Http;
    int Done = 0;
    std::vector<std::string> Relocations;
};

// One row of the table of endings: how to prepare both sides, and what must be seen once the
// transfer is over.
struct EndCase {
    const char* Name;
    // Routes the server and sets the client up; returns the address to get.
    std::function<std::string(HttpTestServer&, TMyHTTP&)> Setup;
    TDownloadState State;
    int Status;
    std::optional<std::string> Reason; // nothing: not compared
    std::optional<std::string> Body;   // what the file holds afterwards (kStored before)
};

// Lets the test framework print a row by its name where it would otherwise show raw bytes.
std::ostream& operator<<(std::ostream& out, const EndCase& c) {
    return out << c.Name;
}

std::string Routed(HttpTestServer& server, const std::string& path, HttpTestResponse response) {
    server.Route(path, std::move(response));
    return server.Url(path);
}

// A body of the given size and type. Sent chunked, it carries no length in the header, so the
// client learns the size only as the data arrives.
HttpTestResponse Typed(std::size_t size, const std::string& type, bool chunked = false) {
    HttpTestResponse r = HttpTestResponse::Text(std::string(size, 'x'), type);
    r.Chunked = chunked;
    return r;
}

// Promises 5000 bytes and closes the connection after 1500. Without chunks the missing bytes show
// against the announced length, with chunks by the missing final chunk.
HttpTestResponse Cut(bool chunked) {
    HttpTestResponse r = Typed(5000, "text/plain", chunked);
    r.CloseAfterBody = 1500;
    return r;
}

HttpTestResponse WithLastModified() {
    HttpTestResponse r = HttpTestResponse::Text("dated");
    r.Headers.emplace_back("Last-Modified", kLastModified);
    return r;
}

// Second 37 with no milliseconds equals kLastModified; second 36 stands for a stored copy one
// second older than the server's.
TDateTime StoredDate(int second, int millisecond) {
    return EncodeDateTime(1994, 11, 6, 8, 49, second, millisecond);
}

class HttpFileEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(HttpFileEnds, InTheirStateStatusAndFile) {
    const EndCase& c = GetParam();
    HttpTestServer server;
    FileTransfer t;
    // Setup comes before Store because it may change FileName. In the CreateError row the folder
    // does not exist, so Store writes nothing either and the row expects the marker for a missing
    // file.
    const std::string url = c.Setup(server, t.Http);
    t.Store(kStored);
    // Stops here on failure, as the checks below would otherwise read a transfer that is still
    // running.
    ASSERT_TRUE(t.Run(url));
    EXPECT_EQ(t.Done, 1);
    // Names are compared instead of values so that a failure prints readable states.
    EXPECT_EQ(DownloadStateName(t.Http.DownloadState()), DownloadStateName(c.State));
    EXPECT_EQ(t.Http.StatusCode(), c.Status);
    if (c.Reason) {
        EXPECT_EQ(t.Http.ReasonPhrase(), *c.Reason);
    }
    if (c.Body) {
        EXPECT_EQ(t.Body(), *c.Body);
    }
    EXPECT_EQ(t.Http.Phase(), TTransferPhase::Idle);
}

// The last argument turns each Name into part of the test's name, so names must be unique and made
// of letters, digits or underscores only.
INSTANTIATE_TEST_SUITE_P(
    Table, HttpFileEnds,
    ::testing::Values(
        EndCase{"Success",
                [](HttpTestServer& s, TMyHTTP&) {
                    return Routed(s, "/a", HttpTestResponse::Text("hello"));
                },
                TDownloadState::Success, 200, "OK", "hello"},
        EndCase{"NotFound", [](HttpTestServer& s, TMyHTTP&) { return s.Url("/missing"); },
                TDownloadState::Failed, 404, "Not Found", kStored},
        EndCase{"ServerError",
                [](HttpTestServer& s, TMyHTTP&) {
                    // The error page has a body, but it must not replace the stored copy.
                    HttpTestResponse r = HttpTestResponse::Text("oops");
                    r.Status = 500;
                    return Routed(s, "/e", r);
                },
                TDownloadState::Failed, 500, "Internal Server Error", kStored},
        EndCase{"TooLargeByHeader",
                [](HttpTestServer& s, TMyHTTP& h) {
                    // 2 means 2048 bytes, so the 2049 announced in the header are one too many and
                    // the transfer ends there.
                    h.MaxFileSize = 2;
                    return Routed(s, "/big", Typed(2049, "image/png"));
                },
                TDownloadState::TooLarge, 404, kAbortText, kStored},
        EndCase{"NotTooLargeAtTheLimit",
                [](HttpTestServer& s, TMyHTTP& h) {
                    // Exactly 2048 bytes are allowed: only a size above the limit is refused.
                    h.MaxFileSize = 2;
                    return Routed(s, "/big", Typed(2048, "image/png"));
                },
                TDownloadState::Success, 200, "OK", std::string(2048, 'x')},
        EndCase{"TooLargeWhileChunked",
                [](HttpTestServer& s, TMyHTTP& h) {
                    // No length is announced, so the limit can only be applied to the bytes that
                    // have arrived, and the transfer is stopped in the middle of the body. What
                    // was received by then must not reach the stored copy.
                    h.MaxFileSize = 2;
                    return Routed(s, "/big", Typed(50000, "image/png", true));
                },
                TDownloadState::TooLarge, 404, kAbortText, kStored},
        EndCase{"TooSmall",
                [](HttpTestServer& s, TMyHTTP& h) {
                    // 5 means 5120 bytes and the body has 3000. The charset in the type matters:
                    // with it the answer is held to the minimum size.
                    h.MinFileSize = 5;
                    return Routed(s, "/small", Typed(3000, "text/html; charset=utf-8"));
                },
                TDownloadState::TooSmall, 404, kAbortText, kStored},
        EndCase{"SmallPageIsWanted",
                [](HttpTestServer& s, TMyHTTP& h) {
                    // The same 3000 bytes pass when the type is exactly text/html, which is exempt
                    // from the minimum.
                    h.MinFileSize = 5;
                    return Routed(s, "/small", Typed(3000, "text/html"));
                },
                TDownloadState::Success, 200, "OK", std::string(3000, 'x')},
        EndCase{"TooOld",
                [](HttpTestServer& s, TMyHTTP& h) {
                    // This server ignores the date it is sent and answers in full, so the client
                    // has to compare Last-Modified itself. An equal date counts as not newer, and
                    // the status is that of a transfer the client ended.
                    h.FileDate = StoredDate(37, 0);
                    return Routed(s, "/dated", WithLastModified());
                },
                TDownloadState::TooOld, 404, kAbortText, kStored},
        EndCase{"NotModifiedSinceTheStoredDate",
                [](HttpTestServer& s, TMyHTTP& h) {
                    h.FileDate = StoredDate(37, 0);
                    HttpTestResponse r = WithLastModified();
                    // Now the server compares the dates and answers 304 without a body. The state
                    // is the same as in the row before, but status and reason are the server's
                    // own.
                    r.HonourIfModifiedSince = true;
                    return Routed(s, "/dated", r);
                },
                TDownloadState::TooOld, 304, "Not Modified", kStored},
        EndCase{"ModifiedSinceTheStoredDate",
                [](HttpTestServer& s, TMyHTTP& h) {
                    // One second older than the server's file, so the conditional request is
                    // answered in full and the stored copy is replaced.
                    h.FileDate = StoredDate(36, 0);
                    HttpTestResponse r = WithLastModified();
                    r.HonourIfModifiedSince = true;
                    return Routed(s, "/dated", r);
                },
                TDownloadState::Success, 200, "OK", "dated"},
        EndCase{"OneSecondNewer",
                [](HttpTestServer& s, TMyHTTP& h) {
                    // Again a server that ignores the date: the client's own comparison must see a
                    // difference of a single second.
                    h.FileDate = StoredDate(36, 0);
                    return Routed(s, "/dated", WithLastModified());
                },
                TDownloadState::Success, 200, "OK", "dated"},
        EndCase{"WrongType",
                [](HttpTestServer& s, TMyHTTP& h) {
                    // The type is known from the header, so the refusal comes before the body is
                    // stored.
                    h.FileTypes = 7;
                    return Routed(s, "/doc", Typed(10, "application/pdf"));
                },
                TDownloadState::WrongType, 404, kAbortText, kStored},
        EndCase{"NoTypeIsAlwaysWanted",
                [](HttpTestServer& s, TMyHTTP& h) {
                    // Even with no wanted types set, an answer that names no type is let through,
                    // because there is nothing to compare.
                    h.FileTypes = 0;
                    HttpTestResponse r;
                    r.Body = "untyped";
                    return Routed(s, "/untyped", r);
                },
                TDownloadState::Success, 200, "OK", "untyped"},
        EndCase{"AbortedWhenCutMidBody",
                [](HttpTestServer& s, TMyHTTP&) { return Routed(s, "/cut", Cut(false)); },
                TDownloadState::Aborted, 1001, std::nullopt, kStored},
        EndCase{"AbortedWhenChunkedBodyIsCut",
                [](HttpTestServer& s, TMyHTTP&) { return Routed(s, "/cut", Cut(true)); },
                TDownloadState::Aborted, 1001, std::nullopt, kStored},
        EndCase{"TimedOut",
                [](HttpTestServer& s, TMyHTTP& h) {
                    // The server takes the request and never answers. Statuses from 1001 to 1006
                    // in this table are the client's own numbers; HTTP statuses have three digits.
                    h.TimeOut = 1;
                    HttpTestResponse r;
                    r.Stall = true;
                    return Routed(s, "/stall", r);
                },
                TDownloadState::TimedOut, 1005, "Operation timed out", kStored},
        EndCase{"CreateError",
                [](HttpTestServer& s, TMyHTTP& h) {
                    // The folder is missing, so the receive file cannot be created although the
                    // server would answer normally.
                    h.FileName = testsupport::MakeTempFolder() + "no/such/folder/file";
                    return Routed(s, "/a", HttpTestResponse::Text("hello"));
                },
                TDownloadState::CreateError, 1006, std::nullopt, "<no file>"},
        EndCase{"CantConnect",
                [](HttpTestServer&, TMyHTTP&) {
                    return "http://127.0.0.1:" + std::to_string(testsupport::ClosedPort()) + "/";
                },
                TDownloadState::CantConnect, 1003, std::nullopt, kStored},
        // The server took the connection: it is there, and the request was
        // cut off under the transfer.
        EndCase{"AbortedWhenClosedBeforeHeader",
                [](HttpTestServer& s, TMyHTTP&) {
                    HttpTestResponse r;
                    r.Hangup = true;
                    return Routed(s, "/hangup", r);
                },
                TDownloadState::Aborted, 1001,
                std::string("The server closed the connection without an answer"), kStored},
        EndCase{"CantResolve",
                [](HttpTestServer&, TMyHTTP&) {
                    // Names under .invalid are reserved never to resolve, so the row does not
                    // depend on a real host.
                    return std::string("http://files.example.invalid/a.html");
                },
                TDownloadState::CantResolve, 1002, std::nullopt, kStored},
        EndCase{"ConnectError",
                [](HttpTestServer& s, TMyHTTP&) {
                    // The port is that of the running server, so it is the scheme that makes the
                    // transfer fail and not a refused connection.
                    return "ftp://127.0.0.1:" + std::to_string(s.Port()) + "/a";
                },
                TDownloadState::ConnectError, 1004, std::nullopt, kStored},
        EndCase{"LocationChange",
                [](HttpTestServer& s, TMyHTTP&) {
                    // The target exists and would give a 200, so a client that followed the
                    // redirection by itself would end as Success and show up here.
                    s.Route("/target", HttpTestResponse::Text("target body"));
                    return Routed(s, "/moved", HttpTestResponse::Redirect(301, "/target"));
                },
                TDownloadState::LocationChange, 404, kRedirected, kStored},
        EndCase{"NoLimitBeyondWhatSixtyFourBitsHold",
                [](HttpTestServer& s, TMyHTTP& h) {
                    // This many kilobytes do not fit into 64 bits as bytes. The limit must then
                    // act as none at all instead of wrapping to a small or negative number that
                    // refuses the 2048 bytes.
                    h.MaxFileSize = std::numeric_limits<std::int64_t>::max();
                    h.MinFileSize = 1;
                    return Routed(s, "/big", Typed(2048, "image/png"));
                },
                TDownloadState::Success, 200, "OK", std::string(2048, 'x')},
        EndCase{"RedirectLoopIsNoSuccess",
                [](HttpTestServer& s, TMyHTTP& h) {
                    // Without an owner that stops at the first hop, the
                    // layer gives up after 20 and the last 3xx is the answer.
                    h.OnRelocation = nullptr;
                    // The address redirects to itself, so following it never reaches a final
                    // answer. Ending on a 3xx must count as a failure and leave the stored copy
                    // alone.
                    return Routed(s, "/loop", HttpTestResponse::Redirect(302, "/loop"));
                },
                TDownloadState::Failed, 302, std::nullopt, kStored}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(HttpFile, UpdateSendsTheStoredDateAndANotModifiedKeepsTheConnection) {
    HttpTestServer server;
    HttpTestResponse dated = WithLastModified();
    dated.HonourIfModifiedSince = true;
    server.Route("/dated", dated);
    server.Route("/next", HttpTestResponse::Text("next"));
    FileTransfer t;
    // Counts data events: a 304 has no body, so none may be reported for it.
    std::int64_t blocks = 0;
    t.Http.OnData = [&](std::int64_t) { ++blocks; };
    t.Store(kStored);
    t.Http.FileDate = StoredDate(37, 0);
    ASSERT_TRUE(t.Run(server.Url("/dated")));
    EXPECT_EQ(t.Http.DownloadState(), TDownloadState::TooOld);
    EXPECT_EQ(t.Http.LastModifiedText(), kLastModified);
    EXPECT_EQ(t.Body(), kStored);
    EXPECT_EQ(blocks, 0);

    // Without a stored copy no date is sent.
    t.Http.FileDate = 0;
    ASSERT_TRUE(t.Run(server.Url("/next")));
    EXPECT_EQ(t.Http.DownloadState(), TDownloadState::Success);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Header("If-Modified-Since"), kLastModified);
    EXPECT_FALSE(requests[1].HasHeader("If-Modified-Since"));
    // Both requests went over one connection, so the 304 was finished cleanly enough for it to be
    // used again.
    EXPECT_EQ(server.ConnectionCount(), 1);
}

TEST(HttpFile, UserAbortKeepsTheLayersAbortStatusOnTheNextTransferToo) {
    HttpTestServer server;
    HttpTestResponse slow = HttpTestResponse::Text(std::string(100, 's'));
    // Sends 10 of the 100 bytes and then waits, so the data event that calls Stop is sure to come
    // while the body is incomplete.
    slow.StallAfterBody = 10;
    server.Route("/slow", slow);
    server.Route("/fine", HttpTestResponse::Text("fine"));
    FileTransfer t;
    t.Http.OnData = [&](std::int64_t) { t.Http.Stop(); };
    ASSERT_TRUE(t.Run(server.Url("/slow")));
    EXPECT_EQ(t.Http.DownloadState(), TDownloadState::Aborted);
    EXPECT_EQ(t.Http.StatusCode(), 404);
    EXPECT_EQ(t.Http.ReasonPhrase(), kAbortText);

    // The handler has to go first, or it would stop this transfer at its first data as well.
    t.Http.OnData = nullptr;
    ASSERT_TRUE(t.Run(server.Url("/fine")));
    EXPECT_EQ(t.Http.DownloadState(), TDownloadState::Success);
    // The abort before left nothing behind in the client that would spoil the next file.
    EXPECT_EQ(t.Body(), "fine");
}

TEST(HttpFile, StopInsideTheDoneOfAnotherEndsOnce) {
    HttpTestServer server;
    HttpTestResponse r;
    r.Stall = true;
    server.Route("/stall", r);
    FileTransfer t;
    t.Http.Http.Settings.Url = server.Url("/stall");
    t.Http.Get();
    // Gives the request time to get under way, so that Stop meets a transfer that is waiting for
    // its answer.
    testsupport::RunEventLoopFor(50ms);
    t.Http.Stop();
    EXPECT_EQ(t.Done, 1); // over when Stop returns
    // Stopping a transfer that is already over must do nothing. The event loop then runs once more
    // to bring out a second done event that might only have been queued.
    t.Http.Stop();
    testsupport::RunEventLoopFor(50ms);
    EXPECT_EQ(t.Done, 1);
    EXPECT_EQ(t.Http.DownloadState(), TDownloadState::Aborted);
}

TEST(HttpFile, ClosedConnectionCountsAsAbortedByTheConnection) {
    HttpTestServer server;
    HttpTestResponse slow = HttpTestResponse::Text(std::string(100, 's'));
    slow.StallAfterBody = 10;
    server.Route("/slow", slow);
    FileTransfer t;
    // Closing the connection gives the same state as Stop but status 1001 in place of 404, so an
    // owner can tell a lost connection from an abort that was asked for.
    t.Http.OnData = [&](std::int64_t) { t.Http.CloseConnection(); };
    ASSERT_TRUE(t.Run(server.Url("/slow")));
    EXPECT_EQ(t.Http.DownloadState(), TDownloadState::Aborted);
    EXPECT_EQ(t.Http.StatusCode(), 1001);
}

// Only the lower bound is checked: how late a loaded machine runs a timer
// says nothing about the client.
TEST(HttpFile, TimeOutComesNoEarlierThanOnePeriodAfterTheLastProgress) {
    HttpTestServer server;
    HttpTestResponse r;
    r.Stall = true;
    server.Route("/stall", r);
    FileTransfer t;
    t.Http.TimeOut = 1;
    // Taken before the transfer starts, so the measured time contains the whole waiting period and
    // cannot come out too short.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(t.Run(server.Url("/stall")));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(t.Http.DownloadState(), TDownloadState::TimedOut);
    EXPECT_GE(took, 1s);
}

TEST(HttpFile, CheckTimeOutEndsAtTheTimeOutAfterTheLastProgress) {
    HttpTestServer server;
    HttpTestResponse r;
    r.Stall = true;
    server.Route("/stall", r);
    FileTransfer t;
    t.Http.TimeOut = 1;
    t.Http.Http.Settings.Url = server.Url("/stall");
    t.Http.Get();
    // Called right after the start, when the period has not passed yet, so it must leave the
    // transfer running.
    t.Http.CheckTimeOut();
    EXPECT_EQ(t.Done, 0);
    // Once connected, the stalled server makes no more progress.
    ASSERT_TRUE(testsupport::RunEventLoopUntil(
        [&] { return t.Http.Http.State() == platform::HttpState::WaitingHeader; }));
    // Progress restarts the period, so the wait begins only after the connection stands. 1100 ms
    // is just over the time-out of one second. Whether the client's own timer or the call below
    // notices it first, there must be exactly one done event.
    testsupport::RunEventLoopFor(1100ms);
    t.Http.CheckTimeOut();
    EXPECT_EQ(t.Done, 1);
    EXPECT_EQ(t.Http.DownloadState(), TDownloadState::TimedOut);
    EXPECT_EQ(t.Http.StatusCode(), 1005);
}

// The size limits apply to the redirecting answer before its target is looked at. The minimum of 1
// means 1024 bytes and the body has 200, so it ends as TooSmall. The charset is needed here, since
// a plain text/html would be exempt and the redirection would go ahead.
TEST(HttpFile, RedirectionWhoseOwnHeaderFailsEndsBeforeTheTargetIsAnnounced) {
    HttpTestServer server;
    HttpTestResponse moved = HttpTestResponse::Redirect(302, "/target");
    moved.Headers.emplace_back("Content-Type", "text/html; charset=utf-8");
    moved.Body = std::string(200, 'm');
    server.Route("/moved", moved);
    server.Route("/target", HttpTestResponse::Text("target"));
    FileTransfer t;
    t.Http.MinFileSize = 1;
    ASSERT_TRUE(t.Run(server.Url("/moved")));
    EXPECT_EQ(t.Http.DownloadState(), TDownloadState::TooSmall);
    EXPECT_TRUE(t.Relocations.empty());
    EXPECT_EQ(server.RequestCount(), 1u);
}

// The owner asks for the target itself: the target is not requested here,
// and the redirecting answer, read to its end, leaves its connection open
// for the owner's request.
TEST(HttpFile, RedirectedFileAnnouncesTheTargetWithoutRequestingIt) {
    HttpTestServer server;
    server.Route("/moved", HttpTestResponse::Redirect(301, "/target"));
    server.Route("/target", HttpTestResponse::Text("target body"));
    FileTransfer t;
    t.Store(kStored);
    ASSERT_TRUE(t.Run(server.Url("/moved")));
    EXPECT_EQ(t.Http.DownloadState(), TDownloadState::LocationChange);
    ASSERT_EQ(t.Relocations.size(), 1u);
    // The server sent only a path, and the owner is given the full address.
    EXPECT_EQ(t.Relocations[0], server.Url("/target"));
    EXPECT_EQ(t.Body(), kStored);
    EXPECT_EQ(server.RequestCount(), 1u);

    // A name of its own for the second file, so the copy stored under the first one cannot be
    // mistaken for the result.
    t.Http.FileName += ".target";
    ASSERT_TRUE(t.Run(server.Url("/target")));
    EXPECT_EQ(t.Body(), "target body");
    EXPECT_EQ(server.RequestCount(), 2u);
    EXPECT_EQ(server.ConnectionCount(), 1);
}

TEST(HttpFile, RedirectionBodiesCountAsProgressAndHaveACap) {
    HttpTestServer server;
    server.Route("/target", HttpTestResponse::Text("target"));
    // A slow but steady body: each chunk well within the time-out, all of
    // them together beyond two periods of it, and the rate well above the
    // low-speed floor even when a loaded machine delays a chunk.
    HttpTestResponse slow = HttpTestResponse::Redirect(302, "/target");
    // 3200 bytes in chunks of 400 are 8 chunks, and at 300 ms each they take about 2.4 seconds.
    // With a time-out of one second this ends well only if each chunk starts the period again.
    slow.Body = std::string(3200, 's');
    slow.Chunked = true;
    slow.ChunkSize = 400;
    slow.ChunkDelay = 300ms;
    server.Route("/slow", slow);
    // A huge body that stops coming after half a megabyte.
    HttpTestResponse endless = HttpTestResponse::Redirect(302, "/target");
    endless.Body = std::string(30 * 1024 * 1024, 'e');
    endless.Chunked = true;
    endless.ChunkSize = 64 * 1024;
    // The client must give up on the body and announce the target at or before this point. If it
    // waited for more, it would run into the time-out and not report LocationChange.
    endless.StallAfterBody = 512 * 1024;
    server.Route("/endless", endless);
    // The time-out is what the slow body outlasts; the endless one only needs
    // one long enough that a loaded machine does not reach it before the cap.
    for (const auto& [path, timeOut] : {std::pair{"/slow", 1}, std::pair{"/endless", 10}}) {
        FileTransfer t;
        t.Http.TimeOut = timeOut;
        // Only 1024 bytes are allowed for a file, and both bodies are larger. The limit is meant
        // for the file and must not turn a redirection into TooLarge.
        t.Http.MaxFileSize = 1;
        ASSERT_TRUE(t.Run(server.Url(path)));
        EXPECT_EQ(DownloadStateName(t.Http.DownloadState()), "LocationChange") << path;
        EXPECT_EQ(t.Relocations, std::vector<std::string>{server.Url("/target")}) << path;
    }
}

// No copy is stored beforehand, so the folder starts out empty and must be empty again after the
// transfer. Anything left there would be a piece of the failed file.
TEST(HttpFile, FailedTransfersLeaveNoFileBehind) {
    HttpTestServer server;
    server.Route("/big", Typed(5000, "image/png"));
    server.Route("/cut", Cut(false));
    server.Route("/moved", HttpTestResponse::Redirect(302, "/big"));
    for (const char* path : {"/missing", "/big", "/cut", "/moved"}) {
        FileTransfer t;
        t.Http.MaxFileSize = 1;
        ASSERT_TRUE(t.Run(server.Url(path)));
        EXPECT_NE(t.Http.DownloadState(), TDownloadState::Success) << path;
        const auto folder = std::filesystem::path(t.Http.FileName).parent_path();
        EXPECT_TRUE(std::filesystem::is_empty(folder)) << path;
    }
}

// A part file left by an earlier run that stopped mid-transfer is made anew:
// none of its bytes reach the stored file, and nothing of it is left.
TEST(HttpFile, APartFileLeftBehindIsReplaced) {
    HttpTestServer server;
    server.Route("/file", HttpTestResponse::Text("new"));
    FileTransfer t;
    const std::string part = t.Http.FileName + ".part";
    // Longer than the new body on purpose: writing over it without cutting it short would leave
    // old bytes at the end, and appending would leave them in front.
    std::ofstream(part, std::ios::binary) << "a longer stale beginning";
    ASSERT_TRUE(t.Run(server.Url("/file")));
    EXPECT_EQ(t.Http.DownloadState(), TDownloadState::Success);
    EXPECT_EQ(t.Body(), "new");
    EXPECT_FALSE(std::filesystem::exists(part));
}

// The free space is looked at once per so many bytes a client writes, not
// once per file: a site of small files costs no look per file. A disk at its
// floor still stops the next large body.
TEST(HttpFile, FreeSpaceIsLookedAtPerBytesWrittenAndStillStopsAtTheFloor) {
    HttpTestServer server;
    server.Route("/small", HttpTestResponse::Text(std::string(2000, 's')));
    server.Route("/big", Typed(3 << 20, "image/png"));
    // The floor is a global setting shared with other tests, so its old value is kept to be put
    // back.
    const std::int32_t oldFloor = MinFreeSpace;
    MinFreeSpace = 1;
    int looks = 0;
    std::int64_t available = std::int64_t(100) << 20;
    // Replaces the real question to the file system, counts how often it is asked and answers with
    // whatever the test has set in available at that moment.
    platform::SetSpaceOfFileHook([&](int, platform::FileSystemSpace& space) {
        ++looks;
        space.Size = std::int64_t(10) << 20;
        space.Available = available;
        return true;
    });
    FileTransfer t;
    for (int n = 0; n < 20; ++n) {
        ASSERT_TRUE(t.Run(server.Url("/small")));
        EXPECT_EQ(t.Http.DownloadState(), TDownloadState::Success);
    }
    // 20 files of 2000 bytes are 40000 bytes in all, too few to call for a second look.
    EXPECT_EQ(looks, 1);
    // With the floor at 1, one mebibyte left counts as low. The 3 MiB body that follows is long
    // enough to bring on the next look while it arrives.
    available = std::int64_t(1) << 20;
    ASSERT_TRUE(t.Run(server.Url("/big")));
    // The hook refers to locals of this test and the floor is global, so both would reach beyond
    // the test if they were not put back.
    platform::SetSpaceOfFileHook(nullptr);
    MinFreeSpace = oldFloor;
    EXPECT_TRUE(t.Http.DiskWasLow());
    EXPECT_NE(t.Http.DownloadState(), TDownloadState::Success);
    // The file still holds the last small one, 2000 characters, because the stopped body never
    // replaced it.
    EXPECT_EQ(t.Body(), "s" + std::string(1999, 's'));
}

// A write error while the body arrives: the file size limit of the process
// makes a write fail as a full disk would.
TEST(HttpFile, WriteErrorIsAStreamErrorAndKeepsTheStoredCopy) {
    HttpTestServer server;
    server.Route("/big", Typed(300000, "image/png"));
    FileTransfer t;
    t.Store(kStored);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the limit raises this signal, which by default ends the process. Ignored, it lets
    // the write fail with an error that the client can report.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered, since a process may raise that again without special rights.
    // 100000 bytes are reached within the 300000 of the body.
    small.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is only kept here and asserted after the limit and the signal are restored, so a
    // failure does not leave them changed for other tests.
    const bool ended = t.Run(server.Url("/big"));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    ASSERT_TRUE(ended);
    EXPECT_EQ(t.Http.DownloadState(), TDownloadState::StreamError);
    EXPECT_EQ(t.Http.StatusCode(), 1006);
    // The system's own text for the failed write is passed on as the reason.
    EXPECT_EQ(t.Http.ReasonPhrase(), "File too large");
    EXPECT_EQ(t.Body(), kStored);
}

TEST(HttpFile, LoginIsNotSentToAnotherHostAfterARedirect) {
    HttpTestServer server;
    // The test needs a second host name or address for the same server, which not every machine
    // offers on its loopback interface.
    if (!server.HasOtherHost()) {
        GTEST_SKIP() << "127.0.0.2 is not served here";
    }
    HttpTestResponse guarded = HttpTestResponse::Redirect(302, server.OtherHostUrl("/elsewhere"));
    guarded.User = "ann";
    guarded.Password = "secret";
    server.Route("/guarded", guarded);
    server.Route("/elsewhere", HttpTestResponse::Text("elsewhere"));
    FileTransfer t;
    // With no owner to stop it the client follows the redirection by itself, and only then does it
    // have to decide whether the login goes along.
    t.Http.OnRelocation = nullptr; // follow into the file
    t.Http.Http.Settings.Username = "ann";
    t.Http.Http.Settings.Password = "secret";
    ASSERT_TRUE(t.Run(server.Url("/guarded")));
    EXPECT_EQ(t.Http.DownloadState(), TDownloadState::Success);
    EXPECT_EQ(t.Body(), "elsewhere");
    bool sawLogin = false;
    for (const auto& request : server.Requests()) {
        if (request.LocalAddress == "127.0.0.2") {
            EXPECT_FALSE(request.HasHeader("Authorization"));
        } else if (request.HasHeader("Authorization")) {
            sawLogin = true;
        }
    }
    // Without this the test would also pass if the login had never been sent to anyone.
    EXPECT_TRUE(sawLogin);
}

TEST(HttpFile, HeaderValuesAreKept) {
    HttpTestServer server;
    HttpTestResponse r = HttpTestResponse::Text("0123456789", "image/gif");
    r.Headers.emplace_back("Last-Modified", kLastModified);
    // The total is the number after the slash, 1234. It is separate from the content length, which
    // counts the 10 bytes of this answer only.
    r.Headers.emplace_back("Content-Range", "bytes 0-9/1234");
    server.Route("/h", r);
    FileTransfer t;
    ASSERT_TRUE(t.Run(server.Url("/h")));
    EXPECT_EQ(t.Http.LastModifiedText(), kLastModified);
    // Compared as floating point, since a TDateTime is a number and the date has been through a
    // conversion from text.
    EXPECT_DOUBLE_EQ(t.Http.LastModified(), StoredDate(37, 0));
    EXPECT_EQ(t.Http.ContentLengthText(), "10");
    EXPECT_EQ(t.Http.ContentLength(), 10);
    EXPECT_EQ(t.Http.ContentType(), "image/gif");
    EXPECT_EQ(t.Http.ContentRangeTotalText(), "1234");
    EXPECT_EQ(t.Http.ContentRangeTotal(), 1234);
    EXPECT_EQ(t.Http.BytesReceived(), 10);
    // Only the version and the status are compared, leaving the rest of the line open.
    EXPECT_EQ(t.Http.StatusLine().substr(0, 12), "HTTP/1.1 200");
}

// One row of the filter table. Requests tells when the decision fell: 0 means from the address
// alone, 1 means after the server was asked.
struct FilterCase {
    const char* Name;
    std::vector<TFilterItem> Items;
    const char* Expression; // empty: the items in their order
    const char* Path;
    std::size_t Size;
    TDownloadState State;
    std::size_t Requests; // sent to the server
};

std::ostream& operator<<(std::ostream& out, const FilterCase& c) {
    return out << c.Name;
}

TFilterItem Item(TFilterKind kind, TFilterField field, TFilterMatch match, std::string value) {
    TFilterItem item;
    item.Kind = kind;
    item.Field = field;
    item.Match = match;
    item.Value = std::move(value);
    return item;
}

class HttpFileFilters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(HttpFileFilters, DecideBeforeTheRequestOrAtTheHeader) {
    const FilterCase& c = GetParam();
    HttpTestServer server;
    // Answers any path with the same PNG type and the row's size, so the path affects only what
    // the filter makes of the address.
    server.Route("/*", Typed(c.Size, "image/png"));
    TFilterList filter;
    for (const TFilterItem& item : c.Items) {
        // The list takes ownership of its items while the rows are shared constants, so each test
        // adds copies.
        auto added = std::make_unique<TFilterItem>();
        added->Assign(item);
        filter.Add(std::move(added));
    }
    if (*c.Expression != '\0') {
        filter.SetAdvancedFiltering(true);
        filter.SetAdvancedExpression(c.Expression);
    }
    // Comes after the items and the expression are in place, and before the client uses the
    // filter.
    filter.Prepare();
    FileTransfer t;
    // The client gets a plain pointer. The filter is declared before the transfer and so outlives
    // it.
    t.Http.Filter = &filter;
    ASSERT_TRUE(t.Run(server.Url(c.Path)));
    EXPECT_EQ(DownloadStateName(t.Http.DownloadState()), DownloadStateName(c.State));
    EXPECT_EQ(server.RequestCount(), c.Requests);
    if (c.State == TDownloadState::FilteredOut) {
        // No copy was stored in this test, so a refused file must leave nothing under its name.
        EXPECT_EQ(t.Body(), "<no file>");
    }
}

// A matching extension alone does not settle it at the address: /a.gif costs one request and is
// refused at the header, even though the server calls it a PNG.
const TFilterItem kNoGif =
    Item(TFilterKind::Exclude, TFilterField::Extension, TFilterMatch::Equal, "gif");
// The path is fully known from the address, so a match refuses the file without any request.
const TFilterItem kNoPrivate =
    Item(TFilterKind::Exclude, TFilterField::Path, TFilterMatch::Contains, "private");
const TFilterItem kNoPng =
    Item(TFilterKind::Exclude, TFilterField::MimeType, TFilterMatch::Equal, "image/png");
// Sizes compare in whole kilobytes: 1500 bytes count as 1, which is not larger than 1, while 2048
// count as 2 and pass.
const TFilterItem kAboveOneKilobyte =
    Item(TFilterKind::Required, TFilterField::Size, TFilterMatch::Larger, "1");
const TFilterItem kPng =
    Item(TFilterKind::Include, TFilterField::Extension, TFilterMatch::Equal, "png");
// An Include item too, but in an expression only its match counts and the expression decides what
// follows. Numbers there are positions in the list starting at 1, so in "1 and not 2" this is 2:
// /skip/x.png matches it and is refused before any request, whatever the extension says, while
// /keep/x.png matches only 1 and is fetched.
const TFilterItem kSkipFolder =
    Item(TFilterKind::Include, TFilterField::Folder, TFilterMatch::Equal, "skip");

INSTANTIATE_TEST_SUITE_P(
    Table, HttpFileFilters,
    ::testing::Values(
        FilterCase{"AddressRefusedWithoutARequest",
                   {kNoPrivate},
                   "",
                   "/private/a.png",
                   10,
                   TDownloadState::FilteredOut,
                   0},
        FilterCase{
            "ExtensionWaitsForTheType", {kNoGif}, "", "/a.gif", 10, TDownloadState::FilteredOut, 1},
        FilterCase{"AddressWanted", {kNoGif}, "", "/a.png", 10, TDownloadState::Success, 1},
        FilterCase{
            "TypeRefusedAtTheHeader", {kNoPng}, "", "/b", 10, TDownloadState::FilteredOut, 1},
        FilterCase{"SizeRefusedAtTheHeader",
                   {kAboveOneKilobyte},
                   "",
                   "/c",
                   1500,
                   TDownloadState::FilteredOut,
                   1},
        FilterCase{"SizeWanted", {kAboveOneKilobyte}, "", "/c", 2048, TDownloadState::Success, 1},
        FilterCase{"ExpressionRefusesTheAddress",
                   {kPng, kSkipFolder},
                   "1 and not 2",
                   "/skip/x.png",
                   10,
                   TDownloadState::FilteredOut,
                   0},
        FilterCase{"ExpressionWantsTheAddress",
                   {kPng, kSkipFolder},
                   "1 and not 2",
                   "/keep/x.png",
                   10,
                   TDownloadState::Success,
                   1}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
