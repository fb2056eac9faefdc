/*
 * Feeds made-up pool events straight into a prepared run and checks how it reacts, without a
 * transfer taking place. A failure goes in as a download result; the run then asks its connection
 * handler, if one is set, and the answer decides whether it goes on, waits or gives up. The tests
 * read the outcome from the log, the end status and whether the run still hands out a file. The
 * last test calls the client's resume event in the same direct way.
 */
#include "tests/engine/SiteRunFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using testsupport::SiteRunFixture;

namespace {

// A prepared run of two waiting files that has taken its first result, so
// that failures are only recorded; nothing is fetched.
struct PreparedRun {
    SiteRunFixture F;
    std::string Page, Image;
    // Stays -1 until the constructor has added the image; Fail puts it into the result as the
    // file's number.
    int ImageIndex = -1;

    // The start address must be set before the run is made, and the list initialised before the
    // image is added. That leaves the page and the image waiting. The queue handler captures this,
    // so a PreparedRun must not be moved.
    PreparedRun() {
        Page = F.Server.Url("/");
        Image = F.Server.Url("/pic.png");
        F.Site.SetStartURL(Page);
        TClientData& Run = F.MakeRun(TSiteAction::Strip);
        Run.OnQueueForParse = [this](TClientData&) { ++F.Queued; };
        Run.InitialiseDownload();
        ImageIndex = Run.AddLink(Image, "", "", 0, 0, 0, F.Folder);
        Run.FirstPending = false;
    }

    TClientData& Run() { return *F.Run; }

    // The pool reports a failure of the image.
    void Fail(TDownloadState State) {
        // The values show up again in the log: status 0 gives "Cant connect(0,)", the socket text
        // stands in "Socket Error (Connection refused)", and the socket code gives "LastError:
        // 111".
        TDownloadResult Result;
        Result.State = State;
        Result.FileIndex = ImageIndex;
        Result.StatusCode = 0;
        Result.SocketErrorCode = 111;
        Result.SocketErrorText = "Connection refused";
        Run().FileDone(Result);
    }

    // Matches through to the line break, so a shortened text does not count: "LastError: 1" is not
    // found in a line that ends in "LastError: 111".
    bool Logged(const std::string& Line) {
        return F.StripLog().find(": " + Line + "\r\n") != std::string::npos;
    }
};

} // namespace

TEST(ClientDataEvents, ConnectionFailuresGoToTheConnectionCheckWithTheirOwnText) {
    struct Case {
        TDownloadState State;
        const char* Text; // after the check's prefix; the address follows
    };
    const Case Cases[] = {
        {TDownloadState::CantConnect, "Cant connect(0,): "},
        {TDownloadState::CantResolve, "Can't Resolve (Connection refused) "},
        {TDownloadState::SocketError, "Socket Error (Connection refused): "},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Text);
        // Each failure is tried without and with a handler. Both log the same text, but the prefix
        // "CheckConnection: " is expected when a handler was asked.
        for (const bool Bound : {false, true}) {
            PreparedRun P;
            int Asked = 0;
            if (Bound)
                P.Run().OnConnectionLost = [&](TClientData&, int& Answer) {
                    ++Asked;
                    // The answer 0 lets the run go on, so it must still be running afterwards,
                    // just as it is without a handler.
                    Answer = 0;
                };
            P.Fail(C.State);
            EXPECT_EQ(Asked, Bound ? 1 : 0);
            EXPECT_TRUE(P.Logged(std::string(Bound ? "CheckConnection: " : "") + C.Text + P.Image));
            EXPECT_TRUE(P.Logged("LastError: 111"));
            EXPECT_EQ(P.Run().EndStatus, TEndStatus::Running);
        }
    }
}

TEST(ClientDataEvents, TheConnectionChecksAnswerDecidesHowTheRunGoesOn) {
    struct Case {
        int Answer;
        // For the answers 0, 2 and 3 the image's address follows this text; for 1 the line ends
        // here.
        const char* Line;
        std::uint8_t EndStatus;
        bool Waiting;
    };
    const Case Cases[] = {
        {0, "CheckConnection: Cant connect(0,): ", TEndStatus::Running, false},
        // The abort leaves the run aborted and working, which the given-up
        // connection then marks.
        {1, "Disconnected: Aborting", TEndStatus::ConnectionLostAfterAbort, false},
        {2, "Waiting for reconnection attempt: ", TEndStatus::Running, true},
        {3, "Connection has been reestablished: ", TEndStatus::Running, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Answer);
        PreparedRun P;
        // The handler gives its answer by writing to the reference, and the run acts on it before
        // Fail returns.
        P.Run().OnConnectionLost = [&](TClientData&, int& Answer) { Answer = C.Answer; };
        P.Fail(TDownloadState::CantConnect);
        const std::string Line = C.Line + (C.Answer == 1 ? std::string() : P.Image);
        EXPECT_TRUE(P.Logged(Line)) << P.F.StripLog();
        EXPECT_EQ(P.Run().EndStatus, C.EndStatus);
        EXPECT_EQ(P.Run().WaitingForReconnection, C.Waiting);
        // Giving up also hands the run over to the parse, exactly once; the other answers leave it
        // unqueued.
        EXPECT_EQ(P.F.Queued, C.Answer == 1 ? 1 : 0);
        // While it waits for a reconnection the run takes no files; else it
        // goes on with the page, unless it was given up.
        TURLData Request;
        // Traced through the table: 0 and 3 give true, 1 gives false because the run was given up,
        // and 2 gives false because it is waiting.
        EXPECT_EQ(P.Run().GetNextFile(Request), C.Answer != 1 && !C.Waiting);
    }
}

TEST(ClientDataEvents, TheOutcomeOfAReconnectionFreesOrEndsAWaitingRun) {
    for (const bool Failed : {false, true}) {
        SCOPED_TRACE(Failed);
        PreparedRun P;
        // 2 is the answer that makes the run wait, which is the state ReconnectDone is meant for.
        P.Run().OnConnectionLost = [](TClientData&, int& Answer) { Answer = 2; };
        P.Fail(TDownloadState::CantConnect);
        ASSERT_TRUE(P.Run().WaitingForReconnection);
        // The argument says whether the reconnection failed, so true is the bad outcome.
        P.Run().ReconnectDone(Failed);
        if (Failed) {
            EXPECT_TRUE(P.Logged("Reconnection failed - aborting"));
            EXPECT_TRUE(P.Logged("Download aborting"));
            EXPECT_EQ(P.Run().EndStatus, TEndStatus::ConnectionLostAfterAbort);
            EXPECT_EQ(P.F.Queued, 1);
            // A second outcome changes nothing.
            P.Run().ReconnectDone(true);
            EXPECT_EQ(P.F.Queued, 1);
        } else {
            EXPECT_TRUE(P.Logged("Successfully reconnected"));
            EXPECT_FALSE(P.Run().WaitingForReconnection);
            TURLData Request;
            EXPECT_TRUE(P.Run().GetNextFile(Request));
            // The page was waiting before the failure and is handed out first once the wait is
            // over.
            EXPECT_EQ(Request.URL, P.Page);
        }
    }
}

TEST(ClientDataEvents, AResumedRangeGetsTheWholeFilesRequestAndMarksItFetched) {
    struct Case {
        const char* Name;
        // Since -1 stands for the image here, the case before the list uses -5.
        int Record; // -1 the image; anything else a position outside the list
        TDownloadState Before;
        std::optional<TDownloadState> After; // none: nothing filled
    };
    const Case Cases[] = {
        {"new file", -1, TDownloadState::NewWaiting, TDownloadState::Downloading},
        {"stored file", -1, TDownloadState::OldWaiting, TDownloadState::Downloadingupdate},
        {"before the list", -5, TDownloadState::NewWaiting, std::nullopt},
        {"past the list", 1000, TDownloadState::NewWaiting, std::nullopt},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        PreparedRun P;
        // The size and date are put on the record first, so the values handed out below can be
        // traced back to it.
        P.F.WithRecord(P.ImageIndex, [&](PFileData& R) {
            R.SetStatus(C.Before);
            R.SetFileSize(5000);
            R.SetFileDate(45000.5);
        });
        const int Number = C.Record == -1 ? P.ImageIndex : C.Record;
        // A value that the event would not produce by itself: if it is still -7 afterwards, the
        // event left the size alone.
        std::int64_t Size = -7;
        TURLData Request;
        P.F.Client->OnUnPauseFile(P.F.Pool, Number, Size, Request);
        TDownloadState State = TDownloadState::NewWaiting;
        bool Marked = false;
        P.F.WithRecord(P.ImageIndex, [&](PFileData& R) {
            State = R.Status();
            Marked = R.ContinueThisGo();
        });
        // A number outside the list must change nothing: the size stays -7, the request stays
        // empty and the image keeps its state.
        if (!C.After) {
            EXPECT_EQ(Size, -7);
            EXPECT_EQ(Request.URL, "");
            EXPECT_EQ(State, C.Before);
            continue;
        }
        EXPECT_EQ(Size, 5000);
        EXPECT_EQ(Request.URL, P.Image);
        // The range goes to the ".temp" name, beside a stored copy and not over it.
        EXPECT_EQ(Request.FileName, P.F.Folder + "pic.png.temp");
        EXPECT_EQ(Request.FileIndex, P.ImageIndex);
        EXPECT_EQ(Request.Referer, P.Page);
        // The date goes along just for a file that already has a stored copy: 45000.5 for
        // OldWaiting, 0 for NewWaiting, though both records hold the date.
        EXPECT_EQ(Request.FileDate, C.Before == TDownloadState::OldWaiting ? 45000.5 : 0);
        // NewWaiting turns into Downloading and OldWaiting into Downloadingupdate, so the record
        // still tells a first fetch from an update.
        EXPECT_EQ(State, *C.After);
        EXPECT_TRUE(Marked);
        // The scans do not offer it a second time.
        for (const TURLData& Offered : P.F.TakeAll())
            EXPECT_NE(Offered.URL, P.Image);
    }
}
