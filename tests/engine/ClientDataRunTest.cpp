/*
 * Runs whole site downloads against local HTTP test servers and checks what they leave in the file
 * list, the link list, the logs, the download folder and the servers' own record of requests. A
 * test first gives the server its routes and the site its rules, then calls Start, and reads
 * results once WaitForEnd has seen the run finish. Records are reached by index through
 * WithRecord, and the helpers here turn them into plain values that can be compared afterwards. No
 * test parses what was fetched, so files are expected under their ".temp" names. Retry count and
 * extra certificate file are settings outside the fixture, so guard objects change them for the
 * length of a scope.
 */
#include "foundation/GlobalOptions.h"
#include "platform/http/HttpSettings.h"
#include "tests/engine/SiteRunFixture.h"
#include "tests/support/ClosedPort.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

using testsupport::HttpTestResponse;
using testsupport::SiteRunFixture;

namespace {

HttpTestResponse Page(const std::string& Body) {
    return HttpTestResponse::Text(Body, "text/html");
}

// Plain copies of the record's fields, so a test can compare them after the WithRecord callback
// has returned.
struct Outcome {
    TDownloadState State;
    int StatusCode;
    int Retries;
};

// Needs a run already made by Start, because it walks F.Run. The key is the URL alone: two records
// with the same URL would leave only the later one, and All.size() would then be smaller than the
// file list.
std::map<std::string, Outcome> Outcomes(SiteRunFixture& F) {
    std::map<std::string, Outcome> All;
    for (int i = 0; i < F.Run->FileList().Count(); ++i)
        F.WithRecord(i, [&](PFileData& R) {
            All[R.URL()] = {R.Status(), R.StatusCode(), R.Retries()};
        });
    return All;
}

// Sets the global Retries for one scope. Saved is initialised before the constructor body
// overwrites the global, and the destructor puts the old value back even when a failed ASSERT
// returns early from the test.
struct RetriesOption {
    explicit RetriesOption(int Value) : Saved(Retries) { Retries = Value; }
    ~RetriesOption() { Retries = Saved; }
    int Saved;
};

} // namespace

TEST(ClientDataRun, FullDownloadFollowsLinksAndRecordsEveryResult) {
    RetriesOption Tries(3);
    SiteRunFixture F;
    F.Server.Route("/", Page("<a href=\"a.html\">a</a><img src=\"pic.png\">"
                             "<a href=\"missing.html\">m</a><a href=\"broken.html\">b</a>"));
    F.Server.Route("/a.html", Page("<a href=\"index.html\">back</a><img src=\"pic.png\">"));
    F.Server.Route("/pic.png", HttpTestResponse::Text("PNG", "image/png"));
    // The 500 answer carries a body on purpose: no broken.html.temp may appear further down, which
    // shows that the body of an error is not kept.
    HttpTestResponse Broken = Page("oops");
    Broken.Status = 500;
    F.Server.Route("/broken.html", Broken);
    F.Site.SetStartURL(F.Server.Url("/"));
    TClientData& Run = F.Start(TSiteAction::Strip);
    ASSERT_TRUE(F.WaitForEnd());

    EXPECT_EQ(F.Queued, 1);
    EXPECT_EQ(Run.EndStatus, TEndStatus::CompleteWorking);
    EXPECT_EQ(Run.Phase, TRunPhase::QueuedForParse);
    const auto All = Outcomes(F);
    EXPECT_EQ(All.at(F.Server.Url("/")).State, TDownloadState::Success);
    EXPECT_EQ(All.at(F.Server.Url("/a.html")).State, TDownloadState::Success);
    EXPECT_EQ(All.at(F.Server.Url("/pic.png")).State, TDownloadState::Success);
    // A missing page and a server error end at once as failed, with their
    // status; the first result being a success, the run went on.
    EXPECT_EQ(All.at(F.Server.Url("/missing.html")).State, TDownloadState::Failed);
    EXPECT_EQ(All.at(F.Server.Url("/missing.html")).StatusCode, 404);
    EXPECT_EQ(All.at(F.Server.Url("/broken.html")).StatusCode, 500);
    // A record that is finished holds -1 here. It holds for the 404 and the 500 too, so an answer
    // from the server uses up no further attempts although the option allows 3.
    for (const auto& [URL, O] : All)
        EXPECT_EQ(O.Retries, -1) << URL;

    // Every file was fetched once, into its ".temp" name; failures leave
    // nothing behind.
    EXPECT_EQ(F.Server.RequestCount(), All.size());
    EXPECT_EQ(F.FilesOnDisk(),
              (std::set<std::string>{"index.html.temp", "a.html.temp", "pic.png.temp"}));
    EXPECT_EQ(testsupport::ReadFileText(F.Folder + "pic.png.temp"), "PNG");
    // Four HTML addresses were asked for, but only "/" and a.html succeeded; failed pages are not
    // counted.
    EXPECT_EQ(F.Site.Pages(), 2);
    const std::string Recover = testsupport::ReadFileText(F.DataFolder() + "Recover.log");
    // Recover.log pairs an address with its file on two lines ended by CR LF, and it names the
    // final file, without ".temp".
    EXPECT_NE(Recover.find(F.Server.Url("/a.html") + "\r\n" + F.Folder + "a.html\r\n"),
              std::string::npos)
        << Recover;
    // Failures count as fetched as well, so the total matches the records and not the files on
    // disk.
    EXPECT_EQ(Run.FetchedCount, static_cast<int>(All.size()));
}

TEST(ClientDataRun, DepthRuleRefusesDeepPagesIntoTheLinkList) {
    SiteRunFixture F;
    F.Server.Route("/", Page("<a href=\"deep.html\">d</a><img src=\"pic.png\">"));
    F.Server.Route("/pic.png", HttpTestResponse::Text("PNG", "image/png"));
    F.Site.SetStartURL(F.Server.Url("/"));
    // With depth 0 a page one link away from the start page is already too deep, while a picture
    // shown on the start page still belongs to it.
    F.Site.SetPrimaryDepth(0);
    TClientData& Run = F.Start(TSiteAction::Strip);
    ASSERT_TRUE(F.WaitForEnd());
    EXPECT_EQ(Run.FileList().IndexOfRequest(F.Server.Url("/deep.html"), ""), -1);
    EXPECT_NE(Run.FileList().IndexOfRequest(F.Server.Url("/pic.png"), ""), -1);
    // GetKinds returns a bit mask that may hold several reasons, so the test picks out one bit
    // instead of comparing the whole value.
    EXPECT_NE(
        Run.LinkList().GetKinds(F.Server.Url("/deep.html")) & TRejectReason::BeyondPrimaryDepth, 0);
}

TEST(ClientDataRun, ServerRulesDecideWhatIsFetchedFromOtherServers) {
    struct Case {
        int ServerDepth;
        bool GraphicServers;
        bool PageFetched;
        bool PictureFetched;
    };
    // The two rules work separately: depth 1 lets in the page but not the picture, and the picture
    // rule lets in the picture but not the page. The first row, with both off, fetches neither.
    const Case Cases[] = {
        {0, false, false, false},
        {1, false, true, false},
        {0, true, false, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::to_string(C.ServerDepth) + (C.GraphicServers ? " pictures" : ""));
        // Declared before the fixture and therefore destroyed after it, so this server outlives
        // the run that may still be talking to it.
        testsupport::HttpTestServer Other;
        Other.Route("/page.html", Page("elsewhere"));
        Other.Route("/pic.png", HttpTestResponse::Text("PNG", "image/png"));
        SiteRunFixture F;
        F.Server.Route("/", Page("<a href=\"" + Other.Url("/page.html") + "\">p</a><img src=\"" +
                                 Other.Url("/pic.png") + "\">"));
        F.Site.SetStartURL(F.Server.Url("/"));
        F.Site.SetServerDepth(C.ServerDepth);
        F.Site.SetGraphicServers(C.GraphicServers);
        TClientData& Run = F.Start(TSiteAction::Strip);
        ASSERT_TRUE(F.WaitForEnd());
        EXPECT_EQ(Run.EndStatus, TEndStatus::CompleteWorking);

        // A set folds repeated requests for one path together, so the counts below are 0 or 1 and
        // tell only whether the path was asked for.
        std::set<std::string> Asked;
        for (const auto& Request : Other.Requests())
            Asked.insert(Request.Path);
        EXPECT_EQ(Asked.count("/page.html"), C.PageFetched ? 1u : 0u);
        EXPECT_EQ(Asked.count("/pic.png"), C.PictureFetched ? 1u : 0u);
        // What was refused is in the link list with its reason.
        EXPECT_EQ((Run.LinkList().GetKinds(Other.Url("/page.html")) &
                   TRejectReason::BeyondServerDepth) != 0,
                  !C.PageFetched);
        EXPECT_EQ((Run.LinkList().GetKinds(Other.Url("/pic.png")) &
                   TRejectReason::OtherServerFileNotWanted) != 0,
                  !C.PictureFetched);
    }
}

TEST(ClientDataRun, AChunkedPageIsAsLargeAsTheBytesReceived) {
    SiteRunFixture F;
    // A chunked answer states no total length in advance, so 2500 can only come from counting the
    // body as it arrives, without the chunk framing.
    HttpTestResponse Chunked = Page(std::string(2500, 'x'));
    Chunked.Chunked = true;
    F.Server.Route("/", Chunked);
    F.Site.SetStartURL(F.Server.Url("/"));
    F.Start(TSiteAction::Strip);
    ASSERT_TRUE(F.WaitForEnd());
    F.WithRecord(0, [](PFileData& R) { EXPECT_EQ(R.FileSize(), 2500); });
}

TEST(ClientDataRun, AFirstResultThatNeverReachedTheServerEndsTheRunAsNotStarted) {
    SiteRunFixture F;
    F.Site.SetStartURL("http://127.0.0.1:" + std::to_string(testsupport::ClosedPort()) + "/");
    TClientData& Run = F.Start(TSiteAction::Strip, 1);
    ASSERT_TRUE(F.WaitForEnd());
    EXPECT_EQ(Run.EndStatus, TEndStatus::NotStarted);
    // The end is reported once even though nothing was downloaded.
    EXPECT_EQ(F.Queued, 1);
    EXPECT_NE(F.StripLog().find("EndStatus = NotStarted: "), std::string::npos);
}

// A start address the site's rules refuse ends the run with a reason that
// reads as a sentence after "Error downloading site: ".
TEST(ClientDataRun, AStartAddressTheRulesRefuseSaysWhyInASentence) {
    SiteRunFixture F;
    // The server would answer this address, so the run cannot fail for want of a connection; only
    // the empty set of file types is left to refuse it.
    F.Server.Route("/", testsupport::HttpTestResponse::Text("GIF89a", "image/gif"));
    F.Site.SetStartURL(F.Server.Url("/"));
    F.Site.SetFileTypes(TFileTypeGroups());
    TClientData& Run = F.Start(TSiteAction::Strip, 1);
    ASSERT_TRUE(F.WaitForEnd());
    EXPECT_EQ(Run.EndStatus, TEndStatus::NotStarted);
    EXPECT_EQ(Run.NotStartedText, "the start address is of a type the site does not download");
}

TEST(ClientDataRun, ConnectionFailuresAreTriedAsOftenAsTheOptionSays) {
    for (const int Option : {1, 2, 3}) {
        SCOPED_TRACE(Option);
        RetriesOption Tries(Option);
        SiteRunFixture F;
        const std::string Dead =
            "http://127.0.0.1:" + std::to_string(testsupport::ClosedPort()) + "/x.png";
        // The dead address is a picture on a live start page. The first result is then a success
        // and the run goes on; a dead start address would end it as NotStarted before the retries
        // could be counted.
        F.Server.Route("/", Page("<img src=\"" + Dead + "\">"));
        F.Site.SetStartURL(F.Server.Url("/"));
        // The dead address has another port and counts as another server. If the rules refused it,
        // it would get no record and the lookup of Dead below would find nothing.
        F.Site.SetOtherDepth(1);
        F.Site.SetServerDepth(1);
        int Checks = 0;
        TClientData& Live = F.Start(TSiteAction::Strip, 1);
        // Called once for each failed attempt. Answering 0 lets the run carry on: with Option 3
        // the handler is called three times, then the record ends as CantConnect and the run still
        // completes.
        Live.OnConnectionLost = [&](TClientData&, int& Answer) {
            ++Checks;
            Answer = 0;
        };
        ASSERT_TRUE(F.WaitForEnd());
        const auto All = Outcomes(F);
        ASSERT_EQ(All.count(Dead), 1u);
        EXPECT_EQ(All.at(Dead).State, TDownloadState::CantConnect);
        EXPECT_EQ(Checks, std::max(Option, 1));
        EXPECT_EQ(Live.EndStatus, TEndStatus::CompleteWorking);
    }
}

namespace {

// Unlike RetriesOption, this does not remember an earlier file, so nesting two of them would lose
// the outer setting when the inner one ends.
struct ExtraCa {
    explicit ExtraCa(const std::string& File) { platform::SetHttpExtraCaFile(File); }
    ~ExtraCa() { platform::SetHttpExtraCaFile(""); }
};

// Follows RedirectsTo from record to record and returns the URL of the last one. For "/" it steps
// once to "/start/", whose negative RedirectsTo ends the walk. URL must already have a record.
std::string ChainEnd(SiteRunFixture& F, const std::string& URL) {
    int Index = F.Run->FileList().IndexOfRequest(URL, "");
    // The limit of ten steps keeps redirects that form a circle from hanging the test.
    for (int Steps = 0; Index >= 0 && Steps < 10; ++Steps) {
        int Next = -1;
        F.WithRecord(Index, [&](PFileData& R) { Next = R.RedirectsTo(); });
        if (Next < 0)
            break;
        Index = Next;
    }
    std::string End;
    F.WithRecord(Index, [&](PFileData& R) { End = R.URL(); });
    return End;
}

} // namespace

TEST(ClientDataRun, RedirectChainsAreFollowedAlsoToHttps) {
    testsupport::HttpTestServer::Options Tls;
    Tls.Tls = true;
    testsupport::HttpTestServer Secure(Tls);
    // Must be in place before the run connects, and needs Secure to exist first, since the
    // certificate file comes from that server.
    ExtraCa Trust(Secure.CaFile());
    Secure.Route("/secure.png", HttpTestResponse::Text("TLS", "image/png"));
    SiteRunFixture F;
    F.Server.Route("/", HttpTestResponse::Redirect(301, F.Server.Url("/start/")));
    // "old.png" is relative on purpose: it becomes /start/old.png only if links are resolved
    // against the address the redirect led to, not against "/".
    F.Server.Route("/start/", Page("<img src=\"old.png\"><img src=\"/moved.png\">"));
    F.Server.Route("/start/old.png",
                   HttpTestResponse::Redirect(302, F.Server.Url("/start/new.png")));
    F.Server.Route("/start/new.png", HttpTestResponse::Text("NEW", "image/png"));
    F.Server.Route("/moved.png", HttpTestResponse::Redirect(302, Secure.Url("/secure.png")));
    F.Site.SetStartURL(F.Server.Url("/"));
    F.Site.SetServerDepth(1);
    TClientData& Run = F.Start(TSiteAction::Strip);
    ASSERT_TRUE(F.WaitForEnd());
    EXPECT_EQ(Run.EndStatus, TEndStatus::CompleteWorking);

    EXPECT_EQ(ChainEnd(F, F.Server.Url("/")), F.Server.Url("/start/"));
    EXPECT_EQ(ChainEnd(F, F.Server.Url("/start/old.png")), F.Server.Url("/start/new.png"));
    EXPECT_EQ(ChainEnd(F, F.Server.Url("/moved.png")), Secure.Url("/secure.png"));
    const auto All = Outcomes(F);
    // The redirecting address keeps a record of its own; the page it leads to is a second record.
    EXPECT_EQ(All.at(F.Server.Url("/")).State, TDownloadState::LocationChange);
    EXPECT_EQ(All.at(F.Server.Url("/start/new.png")).State, TDownloadState::Success);
    EXPECT_EQ(All.at(Secure.Url("/secure.png")).State, TDownloadState::Success);
    // Each address was asked for once: the pool never followed a redirect
    // itself behind the run's back.
    std::multiset<std::string> Asked;
    for (const auto& Request : F.Server.Requests())
        Asked.insert(Request.Path);
    // No page links to /favicon.ico; the run asks for it by itself. A multiset is compared so that
    // a path requested twice would show.
    EXPECT_EQ(Asked, (std::multiset<std::string>{"/", "/start/", "/start/old.png", "/start/new.png",
                                                 "/moved.png", "/favicon.ico"}));
    EXPECT_EQ(Secure.RequestCount(), 1u);
}

TEST(ClientDataRun, AContinueFetchesOnlyWhatThePausedRunLeft) {
    SiteRunFixture F;
    bool Ready = false;
    F.Server.Route("/", Page("<img src=\"a.png\"><img src=\"slow.png\">"));
    F.Server.Route("/a.png", HttpTestResponse::Text("A", "image/png"));
    // Ready is captured by reference and read at each request, so the same route stalls in the
    // first run and answers in the second.
    F.Server.Route("/slow.png", [&](const testsupport::HttpTestRequest&) {
        HttpTestResponse R = HttpTestResponse::Text("SLOW", "image/png");
        R.Stall = !Ready;
        return R;
    });
    F.Site.SetStartURL(F.Server.Url("/"));
    TClientData& First = F.Start(TSiteAction::Strip);
    // The pause must wait until everything but slow.png is finished and slow.png has reached the
    // server. Pausing earlier would leave more files for the continue, and the request count below
    // would no longer be fixed.
    ASSERT_TRUE(testsupport::RunEventLoopUntil([&] {
        int Finished = 0;
        for (const std::string Path : {"/a.png", "/favicon.ico"}) {
            const int Index = First.FileList().IndexOfRequest(F.Server.Url(Path), "");
            // The index stays negative until the start page has been read and its links have
            // become records, so the condition is simply tried again.
            if (Index >= 0)
                F.WithRecord(Index, [&](PFileData& R) { Finished += R.Retries() == -1; });
        }
        bool Stalled = false;
        for (const auto& R : F.Server.Requests())
            Stalled = Stalled || R.Path == "/slow.png";
        return Finished == 2 && Stalled;
    }));
    First.QuickPause();
    ASSERT_EQ(F.SiteDonePosted, 1);
    // A site paused without parsing keeps the marks of what its run took.
    F.SaveList(true);
    // The start page, a.png, slow.png and the icon make 4 requests so far; the continue may add
    // only one, the second request for slow.png.
    const std::size_t Asked = F.Server.RequestCount();

    Ready = true;
    F.SiteDonePosted = 0;
    F.Site.SetPausedState(2);
    TClientData& Run = F.Start(TSiteAction::ContinueStrip);
    ASSERT_TRUE(F.WaitForEnd());
    EXPECT_EQ(Run.EndStatus, TEndStatus::CompleteWorking);
    EXPECT_EQ(F.Queued, 1);
    ASSERT_EQ(F.Server.RequestCount(), Asked + 1);
    EXPECT_EQ(F.Server.Requests().back().Path, "/slow.png");
    // What the paused run fetched waits for the parse beside the new file.
    EXPECT_EQ(F.FilesOnDisk(),
              (std::set<std::string>{"index.html.temp", "a.png.temp", "slow.png.temp"}));
    EXPECT_EQ(testsupport::ReadFileText(F.Folder + "slow.png.temp"), "SLOW");
    EXPECT_EQ(F.StripLog().find("Renamed: "), std::string::npos);
    // The log of what was fetched goes on from the paused run.
    const std::string Recover = testsupport::ReadFileText(F.DataFolder() + "Recover.log");
    EXPECT_NE(Recover.find(F.Folder + "a.png\r\n"), std::string::npos);
    EXPECT_NE(Recover.find(F.Folder + "slow.png\r\n"), std::string::npos);
}
