/*
 * Fetches one file in byte ranges from a local server and checks that the parts end up as one
 * whole copy, through pauses, aborts, a changed server file and bad input. A test fills the
 * client's lists and runs the event loop or FillThreads; the pool then asks OnUnPauseFile for the
 * address and size, and OnFileDone puts the end into Results. A range stores no end: it stops
 * before the next start known for its file, and the last one is open. Tests of the segments file
 * itself mostly use a client without a pool.
 */
#include "engine/pool/Downloader.h"
#include "foundation/FileUtil.h"
#include "foundation/Logging.h"
#include "platform/ReadFile.h"
#include "tests/support/EventLoop.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

using testsupport::HttpTestRequest;
using testsupport::HttpTestResponse;
using testsupport::HttpTestServer;
using testsupport::RunEventLoopFor;
using testsupport::RunEventLoopUntil;
using namespace std::chrono_literals;

namespace {

constexpr int kFile = 7;
constexpr std::int64_t kSize = 10000;

// Bytes that differ from their neighbours, so that a range in the wrong place
// shows; another seed gives another version of the file.
std::string Pattern(std::int64_t size, std::uint32_t seed = 12345) {
    std::string text;
    std::uint32_t x = seed;
    for (std::int64_t i = 0; i < size; ++i) {
        // Unsigned arithmetic wraps, so a seed gives the same text on every platform. The letter
        // comes from the upper half because the low bits of such a generator repeat after a short
        // period.
        x = x * 1103515245u + 12345u;
        text += static_cast<char>('a' + (x >> 16) % 26);
    }
    return text;
}

void WriteFile(const std::string& name, const std::string& content) {
    // The temporary stream closes at the end of the statement, so the content is in the file on
    // return. Binary mode keeps the line ends that the segments file cases spell out.
    std::ofstream(name, std::ios::binary) << content;
}

bool Exists(const std::string& name) {
    // An empty file counts as existing; only a negative size means that there is none.
    return FileSizeByName(name) >= 0;
}

// A pool with one client whose file kFile is "/big" on the test server,
// fetched into File; the client's lists are set by each test.
struct SegmentFixture {
    // With ranges false the server answers a range request with status 200 and the whole body.
    // slotCount limits how many ranges run at once; one slot makes the order of the requests
    // predictable.
    explicit SegmentFixture(bool ranges, int slotCount = 2)
        : Body(Pattern(kSize)), File(testsupport::MakeTempFolder("seg") + "big.html.temp") {
        HttpTestResponse big = HttpTestResponse::Text(Body, "image/png");
        big.Ranges = ranges;
        Server.Route("/big", big);
        Pool.SetThreadCount(slotCount);
        Client = Pool.NewClient();
        // The handler reads Path, File and FileSize when a range is about to start, so a test may
        // change them after construction. It captures this, so the fixture must stay where it was
        // built.
        Client->OnUnPauseFile = [this](TDownloader&, int number, std::int64_t& fileSize,
                                       TURLData& request) {
            ++UnPaused;
            request.URL = Server.Url(Path);
            request.FileName = File;
            request.FileIndex = number;
            fileSize = FileSize;
        };
        Client->OnFileDone = [this](TDownloadClient&, const TDownloadResult& result) {
            Results.push_back(result);
        };
    }

    std::string Part(int number) const { return PartFileName(File, number); }

    // Ends this run as a pause does: its ranges go to the segments file.
    void PauseInto(const std::string& store) {
        // The client has to write its lists before the pool removes it. Client is null afterwards,
        // so ExpectJoined and ExpectNoSegmentsLeft can't be used on this fixture any more.
        Client->Abort();
        Client->WriteSegments(store);
        Pool.RemoveClient(Client);
        Client = nullptr;
    }

    std::set<std::string> Ranges() const {
        // A set hides the order and repeats of requests, since ranges in parallel slots may reach
        // the server in either order. Tests that care about repeats check RequestCount as well.
        std::set<std::string> ranges;
        for (const HttpTestRequest& request : Server.Requests()) {
            ranges.insert(request.Header("Range"));
        }
        return ranges;
    }

    bool Idle() const {
        // A result can arrive while another slot is still winding down its transfer, so tests that
        // stop several ranges wait for this besides the result.
        for (int i = 0; i < Pool.GetThreadCount(); ++i) {
            if (Pool.Threads(i)->IsBusy()) {
                return false;
            }
        }
        return true;
    }

    // The file is whole, its part files 1 to Parts are gone, and the client
    // keeps no range of it.
    void ExpectJoined(int Parts) const {
        // Body is the text for Pattern's default seed; tests that serve other versions have to
        // compare the file themselves.
        EXPECT_EQ(platform::ReadFileBytes(File), Body);
        for (int part = 1; part <= Parts; ++part) {
            EXPECT_FALSE(Exists(Part(part))) << part;
        }
        ExpectNoSegmentsLeft();
    }

    void ExpectNoSegmentsLeft() const {
        // The five lists together hold what is known of a file's ranges: on their way, waiting,
        // interrupted, continued under another number, and fetched but not joined. WriteSegments
        // saves entries from each of them, so a leftover here would come back in a later run.
        EXPECT_EQ(Client->ActiveSegments.Count(), 0);
        EXPECT_EQ(Client->QueuedSegments.Count(), 0);
        EXPECT_EQ(Client->PausedSegments.Count(), 0);
        EXPECT_EQ(Client->SplitSegments.Count(), 0);
        EXPECT_EQ(Client->CompletedSegments.Count(), 0);
    }

    // Members are destroyed in reverse order, so the pool and its transfers go before the server
    // they talk to.
    HttpTestServer Server;
    TDownloader Pool;
    TDownloadClient* Client = nullptr;
    std::string Body;
    std::string File;
    std::string Path = "/big";
    // The size the handler reports, separate from what the server really sends; zero stands for a
    // size that isn't known.
    std::int64_t FileSize = kSize;
    int UnPaused = 0;
    std::vector<TDownloadResult> Results;
};

TEST(Segments, QueuedRangesAreFetchedAndJoinedInOrder) {
    SegmentFixture f(true, 3);
    // Add takes file, start, a further value and then the part number. The ranges go in out of
    // order on purpose: each end comes from the next higher start, so 0 ends at 3999 and 4000 at
    // 6999, and the join has to follow the starts, not the order of adding.
    f.Client->QueuedSegments.Add(kFile, 4000, 0, 2);
    f.Client->QueuedSegments.Add(kFile, 0, 0, 1);
    f.Client->QueuedSegments.Add(kFile, 7000, 5, 3);
    ASSERT_TRUE(RunEventLoopUntil([&] { return !f.Results.empty(); }));
    // The extra wait gives a wrong second result time to show up before the count is checked.
    RunEventLoopFor(30ms);
    ASSERT_EQ(f.Results.size(), 1u);
    EXPECT_EQ(f.Results[0].State, TDownloadState::Success);
    EXPECT_EQ(f.Results[0].FileIndex, kFile);
    EXPECT_EQ(f.Results[0].ContentLength, kSize);
    EXPECT_EQ(f.Ranges(),
              (std::set<std::string>{"bytes=0-3999", "bytes=4000-6999", "bytes=7000-"}));
    f.ExpectJoined(3);
}

TEST(Segments, QueuedRangeNumberZeroIsTheFileItself) {
    SegmentFixture f(true);
    // Number 0 has no part file: its bytes go straight into the target, and part 1 is appended
    // from 6000 on. Only part 1 has to be gone afterwards.
    f.Client->QueuedSegments.Add(kFile, 0, 0, 0);
    f.Client->QueuedSegments.Add(kFile, 6000, 0, 1);
    ASSERT_TRUE(RunEventLoopUntil([&] { return !f.Results.empty(); }));
    EXPECT_EQ(f.Results[0].State, TDownloadState::Success);
    EXPECT_EQ(f.Ranges(), (std::set<std::string>{"bytes=0-5999", "bytes=6000-"}));
    f.ExpectJoined(1);
}

TEST(Segments, PausedRangeResumesAfterItsBytesIntoTheNextPartNumber) {
    SegmentFixture f(true);
    // Part 1 holds bytes 0-999 whole, part 2 the first 500 bytes from 1000;
    // the range from 3000 has not started.
    WriteFile(f.Part(1), f.Body.substr(0, 1000));
    WriteFile(f.Part(2), f.Body.substr(1000, 500));
    f.Client->PausedSegments.Add(kFile, 1000, 0, 2);
    f.Client->PausedSegments.Add(kFile, 0, 0, 1);
    f.Client->QueuedSegments.Add(kFile, 3000, 0, 3);
    ASSERT_TRUE(RunEventLoopUntil([&] { return !f.Results.empty(); }));
    ASSERT_EQ(f.Results.size(), 1u);
    EXPECT_EQ(f.Results[0].State, TDownloadState::Success);
    EXPECT_EQ(f.Ranges(), (std::set<std::string>{"bytes=1500-2999", "bytes=3000-"}));
    f.ExpectJoined(4);
    EXPECT_NE(GetLog().LastMessage().find("at "), std::string::npos);
}

TEST(Segments, ResumeIsLoggedWithItsPartAndRange) {
    SegmentFixture f(true, 1);
    f.Path = "/stall";
    HttpTestResponse stall;
    // The server never answers, so the started range stays in the active list while it is
    // examined.
    stall.Stall = true;
    f.Server.Route("/stall", stall);
    WriteFile(f.Part(4), std::string(500, 'x'));
    // The new part number is one above the highest in use for the file, not one above the range
    // that comes before it in the file: numbers 4 and 1 give 5. The range at 3000 still sets the
    // end at 2999, though the single slot leaves it waiting.
    f.Client->PausedSegments.Add(kFile, 1000, 0, 4);
    f.Client->PausedSegments.Add(kFile, 3000, 0, 1);
    f.Pool.FillThreads();
    EXPECT_EQ(GetLog().LastMessage(), "Start segment: " + f.Part(5) + " at 1500 to 2999");
    ASSERT_EQ(f.Client->ActiveSegments.Count(), 1);
    EXPECT_EQ(f.Client->ActiveSegments[0]->Start, 1500);
    EXPECT_EQ(f.Client->ActiveSegments[0]->SegmentNumber, 5);
    // The interrupted range isn't changed but moved here under its old number, because its 500
    // bytes in part 4 are still needed for the join. The active range covers only what follows
    // them.
    ASSERT_EQ(f.Client->SplitSegments.Count(), 1);
    EXPECT_EQ(f.Client->SplitSegments[0]->Start, 1000);
    EXPECT_EQ(f.Client->SplitSegments[0]->SegmentNumber, 4);
}

TEST(Segments, WholeBodyForARangeBecomesTheFileAndStopsTheOtherRanges) {
    SegmentFixture f(false);
    f.Client->QueuedSegments.Add(kFile, 0, 0, 1);
    f.Client->QueuedSegments.Add(kFile, 5000, 0, 2);
    f.Client->PausedSegments.Add(kFile, 8000, 0, 3);
    // The paused range has a part file from earlier. Once the whole body has arrived, that file is
    // stale and has to be deleted along with the ranges, or a later join could mix it in.
    WriteFile(f.Part(3), "old");
    ASSERT_TRUE(RunEventLoopUntil([&] { return !f.Results.empty() && f.Idle(); }));
    RunEventLoopFor(30ms);
    ASSERT_EQ(f.Results.size(), 1u);
    EXPECT_EQ(f.Results[0].State, TDownloadState::Success);
    EXPECT_EQ(f.Results[0].StatusCode, 200);
    f.ExpectJoined(3);
}

TEST(Segments, WholeBodyForARangeWhileTheWholeFileRunsIsDropped) {
    SegmentFixture f(false);
    HttpTestResponse slow = HttpTestResponse::Text(f.Body, "image/png");
    // The delay keeps the whole-file transfer running while the range's answer, also a whole body,
    // comes in on the other slot. Both are meant for the same file, so just one may become it and
    // report a result.
    slow.Delay = 300ms;
    f.Server.Route("/whole", slow);
    bool handedOut = false;
    f.Client->OnGetNextFile = [&](TDownloadClient&, TURLData& request, bool& found) {
        // The pool may ask for more files again and again; the flag hands out this one once and
        // leaves found alone afterwards.
        if (!handedOut) {
            handedOut = found = true;
            request.URL = f.Server.Url("/whole");
            request.FileName = f.File;
            request.FileIndex = kFile;
        }
    };
    ASSERT_TRUE(RunEventLoopUntil([&] { return handedOut; }));
    f.Client->QueuedSegments.Add(kFile, 5000, 0, 1);
    f.Pool.Kick();
    ASSERT_TRUE(RunEventLoopUntil([&] { return f.Results.size() == 1 && f.Idle(); }));
    RunEventLoopFor(30ms);
    ASSERT_EQ(f.Results.size(), 1u);
    EXPECT_EQ(f.Results[0].State, TDownloadState::Success);
    f.ExpectJoined(1);
}

TEST(Segments, FailedRangeIsPausedAndReportedOnceWithoutRetry) {
    SegmentFixture f(true);
    // No route serves this path, so the server answers 404.
    f.Path = "/gone";
    f.Client->QueuedSegments.Add(kFile, 0, 0, 1);
    ASSERT_TRUE(RunEventLoopUntil([&] { return !f.Results.empty(); }));
    RunEventLoopFor(60ms);
    ASSERT_EQ(f.Results.size(), 1u);
    EXPECT_EQ(f.Results[0].State, TDownloadState::Failed);
    EXPECT_EQ(f.Results[0].StatusCode, 404);
    // The slots are free and the range is back in the paused list, from which the pool normally
    // resumes, yet no second request may follow. The range keeps its start and part number, so
    // saving the lists would still carry it over to another run.
    EXPECT_EQ(f.Server.RequestCount(), 1u);
    ASSERT_EQ(f.Client->PausedSegments.Count(), 1);
    EXPECT_EQ(f.Client->PausedSegments[0]->Start, 0);
    EXPECT_EQ(f.Client->PausedSegments[0]->SegmentNumber, 1);
    EXPECT_EQ(f.Client->ActiveSegments.Count(), 0);
}

TEST(Segments, AbortedRangeIsResumedWhereItStopped) {
    SegmentFixture f(true, 1);
    std::atomic<int> calls{0};
    const std::string body = f.Body;
    f.Server.Route("/big", [&calls, body](const HttpTestRequest&) {
        HttpTestResponse r = HttpTestResponse::Text(body, "image/png");
        r.Ranges = true;
        // Only the first answer stops after 2000 bytes; the resumed request gets the rest, so the
        // file can finish.
        if (calls++ == 0) {
            r.StallAfterBody = 2000;
        }
        return r;
    });
    f.Client->QueuedSegments.Add(kFile, 0, 0, 1);
    // Aborting at exactly 2000 received bytes makes the resume position certain: part 1 keeps
    // 0-1999 and part 2 starts at 2000.
    ASSERT_TRUE(RunEventLoopUntil([&] { return f.Pool.Threads(0)->BytesReceived == 2000; }));
    f.Pool.AbortThread(0);
    EXPECT_TRUE(f.Results.empty()); // an abort is no end of the file
    ASSERT_TRUE(RunEventLoopUntil([&] { return !f.Results.empty(); }));
    EXPECT_EQ(f.Results[0].State, TDownloadState::Success);
    EXPECT_EQ(f.Ranges(), (std::set<std::string>{"bytes=0-", "bytes=2000-"}));
    f.ExpectJoined(2);
}

// A server file that changes into its second version after the first
// request, told apart by its entity tag or its date.
struct VersionCase {
    const char* Name;
    const char* Tag;     // ETag of each version is Tag + n; "" for none
    bool Changes;        // the second request on gets the second version
    bool HonoursIfRange; // a server may ignore If-Range
    const char* IfRange; // what the resumed range sends
};

std::ostream& operator<<(std::ostream& out, const VersionCase& c) {
    // GoogleTest prints a failing parameter with this operator; without it the output would be the
    // raw bytes of the struct.
    return out << c.Name;
}

const char* const kFirstDate = "Sun, 06 Nov 1994 08:49:37 GMT";

HttpTestResponse Version(const VersionCase& c, int version, bool first) {
    // Version 1 uses seed 12346 and version 2 uses 12347, so neither equals the fixture's Body and
    // parts of two versions can't pass for one.
    HttpTestResponse r = HttpTestResponse::Text(Pattern(kSize, 12345 + version), "image/png");
    r.Ranges = true;
    r.HonourIfRange = c.HonoursIfRange;
    if (*c.Tag != '\0') {
        // The prefix brings its own opening quote and this adds the closing one: "v with version 1
        // gives "v1", and W/"v gives the weak tag W/"v1".
        r.Headers.emplace_back("ETag", c.Tag + std::to_string(version) + "\"");
    }
    r.Headers.emplace_back("Last-Modified",
                           version == 1 ? kFirstDate : "Mon, 07 Nov 1994 08:49:37 GMT");
    if (first) {
        r.StallAfterBody = 2000;
    }
    return r;
}

class SegmentVersions : public ::testing::TestWithParam<VersionCase> {};

// A resumed range asks for the version its first part came from; when the
// server's file changed, the file starts again instead of joining parts of
// two versions.
TEST_P(SegmentVersions, ResumedRangesJoinOnlyPartsOfOneVersion) {
    const VersionCase& c = GetParam();
    SegmentFixture f(true, 1);
    std::atomic<int> calls{0};
    f.Server.Route("/big", [&calls, c](const HttpTestRequest&) {
        const int call = calls++;
        // Call 0 sends version 1 and stalls. From call 1 on the version is 2 if the case says that
        // the file changed, otherwise still 1, so the resumed request is the first to meet the new
        // file.
        return Version(c, call > 0 && c.Changes ? 2 : 1, call == 0);
    });
    f.Client->QueuedSegments.Add(kFile, 0, 0, 1);
    ASSERT_TRUE(RunEventLoopUntil([&] { return f.Pool.Threads(0)->BytesReceived == 2000; }));
    f.Pool.AbortThread(0);
    ASSERT_TRUE(RunEventLoopUntil([&] { return !f.Results.empty() && f.Idle(); }));
    RunEventLoopFor(30ms);
    ASSERT_EQ(f.Results.size(), 1u);
    EXPECT_EQ(f.Results[0].State, TDownloadState::Success);
    const auto requests = f.Server.Requests();
    // The number of requests is left open. A server that honours If-Range can answer the second
    // request with the whole new file, while one that ignores it sends only the bytes from 2000
    // on, so the new version's beginning takes a further request.
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[1].Header("Range"), "bytes=2000-");
    EXPECT_EQ(requests[1].Header("If-Range"), c.IfRange);
    EXPECT_EQ(platform::ReadFileBytes(f.File), Pattern(kSize, 12345 + (c.Changes ? 2 : 1)));
    f.ExpectNoSegmentsLeft();
    for (int part = 1; part <= 3; ++part) {
        EXPECT_FALSE(Exists(f.Part(part))) << part;
    }
}

// If-Range needs a strong validator, so the rows with a weak tag or none expect the date. The row
// names become part of the test names and so have to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, SegmentVersions,
    ::testing::Values(VersionCase{"Unchanged", "\"v", false, true, "\"v1\""},
                      VersionCase{"ChangedTag", "\"v", true, true, "\"v1\""},
                      VersionCase{"ChangedDate", "", true, true, kFirstDate},
                      VersionCase{"WeakTagSendsTheDate", "W/\"v", true, true, kFirstDate},
                      VersionCase{"ServerIgnoresIfRange", "\"v", true, false, "\"v1\""}),
    [](const auto& info) { return std::string(info.param.Name); });

// The validator stays with the part file, for the run that resumes it.
TEST(Segments, FileChangedBetweenRunsStartsAgain) {
    const std::string store = testsupport::MakeTempFolder() + "Segments.dat";
    const VersionCase c{"Tagged", "\"v", true, true, "\"v1\""};
    SegmentFixture f(true, 1);
    f.Server.Route("/big", [c](const HttpTestRequest&) { return Version(c, 1, true); });
    f.Client->QueuedSegments.Add(kFile, 0, 0, 1);
    ASSERT_TRUE(RunEventLoopUntil([&] { return f.Pool.Threads(0)->BytesReceived == 2000; }));
    // Only the ranges go to the store; the bytes and what identifies their version stay beside the
    // part file, which is why the second fixture has to take over File.
    f.PauseInto(store);

    SegmentFixture g(true, 1);
    g.File = f.File;
    g.Server.Route("/big", [c](const HttpTestRequest&) { return Version(c, 2, false); });
    g.Client->ReadSegments(store);
    ASSERT_TRUE(RunEventLoopUntil([&] { return !g.Results.empty() && g.Idle(); }));
    EXPECT_EQ(g.Results[0].State, TDownloadState::Success);
    // One request is enough: this server honours If-Range, finds another tag and sends all of
    // version 2 in place of the bytes from 2000 on. The 2000 bytes of version 1 must not survive
    // in the result, which seed 12347 shows.
    ASSERT_EQ(g.Server.RequestCount(), 1u);
    EXPECT_EQ(g.Server.Requests()[0].Header("If-Range"), "\"v1\"");
    EXPECT_EQ(platform::ReadFileBytes(g.File), Pattern(kSize, 12347));
    g.ExpectNoSegmentsLeft();
}

TEST(Segments, UnknownFileSizeDropsRangesWithoutATransfer) {
    SegmentFixture f(true);
    f.FileSize = 0;
    f.Client->QueuedSegments.Add(kFile, 0, 0, 1);
    f.Client->PausedSegments.Add(kFile, 5000, 0, 2);
    f.Pool.FillThreads();
    // The handler was asked once for each range, and one FillThreads call went through both lists.
    // Without a size no end can be worked out, so the ranges are dropped and no result is
    // reported.
    EXPECT_EQ(f.UnPaused, 2);
    EXPECT_EQ(f.Client->QueuedSegments.Count(), 0);
    EXPECT_EQ(f.Client->PausedSegments.Count(), 0);
    EXPECT_EQ(f.Client->ActiveSegments.Count(), 0);
    RunEventLoopFor(30ms);
    EXPECT_EQ(f.Server.RequestCount(), 0u);
    EXPECT_TRUE(f.Results.empty());
}

TEST(Segments, RangesWithoutAnUnPauseHandlerAreAnError) {
    SegmentFixture f(true);
    f.Client->OnUnPauseFile = nullptr;
    f.Client->QueuedSegments.Add(kFile, 0, 0, 1);
    // The exception doesn't leave FillThreads but is caught and logged, so the test reads the log.
    // The range stays queued rather than being lost.
    f.Pool.FillThreads();
    EXPECT_EQ(GetLog().LastMessage(),
              "Exception filling thread: TDownloader.FillThread: OnUnPauseFile not assigned");
    EXPECT_EQ(f.Client->QueuedSegments.Count(), 1);
}

TEST(Segments, ResumedRangeEndsBeforeAFetchedOne) {
    SegmentFixture f(true);
    // Part 1 holds 600 of the bytes 0-999; part 2 all from 1000 on.
    WriteFile(f.Part(1), f.Body.substr(0, 600));
    f.Client->PausedSegments.Add(kFile, 0, 0, 1);
    // A range that is already fetched still bounds its neighbours. Its start at 1000 ends the
    // resumed one at 999; without it the request would be open and fetch everything after 600
    // again.
    f.Client->CompletedSegments.Add(kFile, 1000, 0, 2);
    WriteFile(f.Part(2), f.Body.substr(1000));
    ASSERT_TRUE(RunEventLoopUntil([&] { return !f.Results.empty(); }));
    EXPECT_EQ(f.Results[0].State, TDownloadState::Success);
    EXPECT_EQ(f.Ranges(), (std::set<std::string>{"bytes=600-999"}));
    EXPECT_EQ(platform::ReadFileBytes(f.File), f.Body);
}

TEST(Segments, PartsThatLeaveAGapAreNotJoined) {
    SegmentFixture g(true);
    WriteFile(g.Part(1), g.Body.substr(0, 600));
    WriteFile(g.Part(2), g.Body.substr(1000));
    // Part 1 counts as continued elsewhere, though no range covers its rest. Part 2 already holds
    // all 9000 bytes from 1000 on, so nothing is requested and the join is tried at once. It finds
    // 600 bytes from 0 and then the next start at 1000, so 600 to 999 are missing.
    g.Client->SplitSegments.Add(kFile, 0, 0, 1);
    g.Client->PausedSegments.Add(kFile, 1000, 0, 2);
    ASSERT_TRUE(RunEventLoopUntil([&] { return !g.Results.empty(); }));
    EXPECT_EQ(g.Results[0].State, TDownloadState::StreamError);
    EXPECT_EQ(g.Results[0].StatusCode, 1006);
    EXPECT_EQ(g.Results[0].ReasonPhrase, "Bytes 600 to 999 of " + g.File + " are missing");
    // A failed join leaves no half-built target and keeps both parts at their full size, so the
    // bytes already fetched aren't lost.
    EXPECT_FALSE(Exists(g.File));
    EXPECT_EQ(FileSizeByName(g.Part(1)), 600);
    EXPECT_EQ(FileSizeByName(g.Part(2)), kSize - 1000);
}

// The segments file.

struct ReadCase {
    const char* Name;
    std::string Text;
    // The braces list file, start, part number and the further value, the order of the lines in
    // the segments file. Add takes the last two the other way round.
    std::vector<TFileSegment> Paused;
    std::vector<TFileSegment> Queued;
};

std::ostream& operator<<(std::ostream& out, const ReadCase& c) {
    return out << c.Name;
}

std::vector<TFileSegment> Copies(const TFileSegmentList& list) {
    std::vector<TFileSegment> copies;
    for (const auto& segment : list.List()) {
        // The list holds its segments through pointers, so they are copied out to compare values.
        // The comparison includes the order of the list.
        copies.push_back(*segment);
    }
    return copies;
}

class SegmentsFileReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SegmentsFileReads, IntoThePausedAndQueuedLists) {
    const ReadCase& c = GetParam();
    const std::string name = testsupport::MakeTempFolder() + "Segments.dat";
    WriteFile(name, c.Text);
    TDownloadClient client;
    client.ReadSegments(name);
    EXPECT_EQ(Copies(client.PausedSegments), c.Paused);
    EXPECT_EQ(Copies(client.QueuedSegments), c.Queued);
}

// A record is six lines: the word segment, four numbers and the kind. The rows show that bare line
// feeds and a missing last line end are accepted, that an unknown kind drops its own record but
// not the next one, and that a start such as 5000000000 needs 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Table, SegmentsFileReads,
    ::testing::Values(
        ReadCase{"OnePaused", "segment\r\n3\r\n0\r\n1\r\n0\r\npaused\r\n", {{3, 0, 1, 0}}, {}},
        ReadCase{"BareLineFeeds", "segment\n3\n0\n1\n0\npaused\n", {{3, 0, 1, 0}}, {}},
        ReadCase{"NoFinalLineEnd", "segment\r\n3\r\n0\r\n1\r\n9\r\nqueued", {}, {{3, 0, 1, 9}}},
        ReadCase{"OtherKindIsDropped",
                 "segment\r\n3\r\n0\r\n1\r\n0\r\nresumed\r\nsegment\r\n4\r\n10\r\n2\r\n0\r\n"
                 "queued\r\n",
                 {},
                 {{4, 10, 2, 0}}},
        ReadCase{"BeyondTwoGigabytes",
                 "segment\r\n1\r\n5000000000\r\n2\r\n0\r\npaused\r\n",
                 {{1, 5000000000LL, 2, 0}},
                 {}},
        ReadCase{"Empty", "", {}, {}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(SegmentsFile, MissingFileReadsAsNoSegments) {
    TDownloadClient client;
    // A file that isn't there is the normal state before the first save and no error, unlike a
    // file with broken content.
    client.ReadSegments(testsupport::MakeTempFolder() + "Segments.dat");
    EXPECT_EQ(client.PausedSegments.Count(), 0);
    EXPECT_EQ(client.QueuedSegments.Count(), 0);
}

TEST(SegmentsFile, MalformedFilesRaise) {
    const std::string name = testsupport::MakeTempFolder() + "Segments.dat";
    struct {
        std::string Text;
        std::string Message;
    } const cases[] = {
        {"Segment\r\n3\r\n0\r\n1\r\n0\r\npaused\r\n", "Error in Segment file"},
        {"segment\r\n3\r\n0\r\n1\r\n0\r\npaused\r\n\r\n", "Error in Segment file"},
        {"segment\r\n3\r\nx\r\n1\r\n0\r\npaused\r\n", "'x' is not a valid integer value"},
        {"segment\r\n3\r\n0\r\n", "'' is not a valid integer value"},
        // A range before the file's start is refused, not asked for as the
        // file's last bytes.
        {"segment\r\n3\r\n-500\r\n1\r\n0\r\npaused\r\n", "Error in Segment file"},
    };
    for (const auto& c : cases) {
        WriteFile(name, c.Text);
        TDownloadClient client;
        try {
            client.ReadSegments(name);
            // The message matters here, which EXPECT_THROW wouldn't check. This failure isn't
            // fatal, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.Text;
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), c.Message);
        }
    }
}

// A part number out of range makes its line invalid: every range of that
// file is dropped (the file is fetched again), the other files keep theirs.
TEST(SegmentsFile, APartNumberOutOfRangeDropsTheRangesOfItsFile) {
    const std::string name = testsupport::MakeTempFolder() + "Segments.dat";
    for (const char* part : {"2147483647", "-1", "1073741824"}) {
        SCOPED_TRACE(part);
        // File 4 has a valid paused range before the bad line, so a range already read has to be
        // taken back as well, and from a different list than the one the bad record names.
        WriteFile(name, std::string("segment\r\n4\r\n0\r\n1\r\n0\r\npaused\r\n"
                                    "segment\r\n4\r\n900\r\n") +
                            part +
                            "\r\n0\r\nqueued\r\n"
                            "segment\r\n5\r\n0\r\n3\r\n0\r\npaused\r\n");
        TDownloadClient client;
        client.ReadSegments(name);
        EXPECT_FALSE(client.PausedSegments.HasFile(4));
        EXPECT_FALSE(client.QueuedSegments.HasFile(4));
        // File 5 still has its range with part 3, so the next free number is 3 + 1 = 4; had the
        // range been dropped too, the number would differ.
        EXPECT_EQ(client.NextSegmentNumber(5), 4);
    }
}

TEST(SegmentsFile, WritesPausedThenQueuedAndReadsBack) {
    const std::string name = testsupport::MakeTempFolder() + "Segments.dat";
    TDownloadClient client;
    // The queued range is added first but written last, so the order in the file is by kind. The
    // negative file number and further value go through unchanged, and the start is beyond 32
    // bits.
    client.QueuedSegments.Add(4, 10, 0, 2);
    client.PausedSegments.Add(3, 0, 0, 1);
    client.PausedSegments.Add(-1, 6000000000LL, -5, 2);
    client.WriteSegments(name);
    EXPECT_EQ(platform::ReadFileBytes(name), "segment\r\n3\r\n0\r\n1\r\n0\r\npaused\r\n"
                                             "segment\r\n-1\r\n6000000000\r\n2\r\n-5\r\npaused\r\n"
                                             "segment\r\n4\r\n10\r\n2\r\n0\r\nqueued\r\n");
    TDownloadClient again;
    again.ReadSegments(name);
    EXPECT_EQ(Copies(again.PausedSegments), Copies(client.PausedSegments));
    EXPECT_EQ(Copies(again.QueuedSegments), Copies(client.QueuedSegments));

    TDownloadClient none;
    // Saving a client without ranges empties the file rather than leaving it, so ranges from an
    // earlier save can't come back.
    none.WriteSegments(name);
    EXPECT_EQ(platform::ReadFileBytes(name), "");
}

// Saved while the run goes, a range being fetched is written as an
// interrupted one: a run killed now resumes it from its part file.
TEST(SegmentsFile, PartsNotYetJoinedAndRangesOnTheirWayAreWrittenAsPausedRanges) {
    const std::string name = testsupport::MakeTempFolder() + "Segments.dat";
    TDownloadClient client;
    // Each range sits in a different list, with starts and numbers that tell them apart. Read
    // back, they come as active, paused, split and completed, all of them paused: the number of
    // bytes in each part file decides later what is left to fetch.
    client.PausedSegments.Add(7, 2000, 0, 3);
    client.SplitSegments.Add(7, 0, 0, 1);
    client.CompletedSegments.Add(7, 4000, 0, 2);
    client.ActiveSegments.Add(7, 6000, 0, 4);
    EXPECT_TRUE(client.HasSegments());
    client.WriteSegments(name);
    TDownloadClient again;
    again.ReadSegments(name);
    EXPECT_EQ(Copies(again.PausedSegments),
              (std::vector<TFileSegment>{
                  {7, 6000, 4, 0}, {7, 2000, 3, 0}, {7, 0, 1, 0}, {7, 4000, 2, 0}}));

    TDownloadClient fetching;
    // A range on its way is enough for HasSegments, even with the other lists empty.
    fetching.ActiveSegments.Add(2, 0, 0, 1);
    EXPECT_TRUE(fetching.HasSegments());
}

TEST(SegmentsFile, UnwritableFileRaises) {
    TDownloadClient client;
    // The parent folders don't exist and aren't created, so the save has to fail with an exception
    // instead of losing the ranges silently.
    EXPECT_THROW(client.WriteSegments(testsupport::MakeTempFolder() + "no/such/Segments.dat"),
                 ESegmentFileError);
}

TEST(Segments, PausedAcrossRunsTheFileStillJoinsWhole) {
    const std::string store = testsupport::MakeTempFolder() + "Segments.dat";
    {
        SegmentFixture f(true, 1);
        std::atomic<int> calls{0};
        const std::string body = f.Body;
        f.Server.Route("/big", [&calls, body](const HttpTestRequest&) {
            HttpTestResponse r = HttpTestResponse::Text(body, "image/png");
            r.Ranges = true;
            // The first request stalls after 3000 bytes and the resumed one after 2000 more, so
            // the file is interrupted at 3000 and again at 5000.
            r.StallAfterBody = calls++ == 0 ? 3000 : 2000;
            return r;
        });
        f.Client->QueuedSegments.Add(kFile, 0, 0, 1);
        // First run: 3000 bytes, paused; second run: 2000 more, paused.
        ASSERT_TRUE(RunEventLoopUntil([&] { return f.Pool.Threads(0)->BytesReceived == 3000; }));
        f.Client->Abort();
        // BytesReceived counts the current transfer, not the file, so the second stop shows as
        // 2000 and not as 5000. The range resumes by itself once the event loop runs, because
        // Abort leaves the client in the pool.
        ASSERT_TRUE(RunEventLoopUntil([&] { return f.Pool.Threads(0)->BytesReceived == 2000; }));
        f.PauseInto(store);

        SegmentFixture g(true, 1);
        g.File = f.File;
        // The store now names part 1 with bytes 0-2999 and part 2 with 3000-4999. The new run
        // reads their lengths from the part files, asks for 5000 onwards as part 3 and joins all
        // three.
        g.Client->ReadSegments(store);
        ASSERT_TRUE(RunEventLoopUntil([&] { return !g.Results.empty(); }));
        EXPECT_EQ(g.Results[0].State, TDownloadState::Success);
        EXPECT_EQ(g.Ranges(), (std::set<std::string>{"bytes=5000-"}));
        g.ExpectJoined(3);
    }
}

} // namespace
