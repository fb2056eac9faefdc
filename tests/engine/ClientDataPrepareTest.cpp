/*
 * Checks what a run has ready once InitialiseDownload returns: its file list, the site's root and
 * counters, the logs and the files it offers. Tests set up the site through SiteRunFixture, make a
 * run with MakeRun, prepare it, and then either inspect records or take the offers themselves with
 * TakeAll or GetNextFile. Runs that start from an earlier list need a strict order: a first run
 * builds the list, its records are adjusted, the list is saved, and then the second run is made.
 * StoredSite packs these steps for the update, continue and parse-only tests.
 */
#include "tests/engine/SiteRunFixture.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::SiteRunFixture;

namespace {

bool Contains(const std::string& Text, const std::string& Part) {
    return Text.find(Part) != std::string::npos;
}

// Creates the parent folders first, because writing a file does not create them; folders that
// already exist are left as they are.
void WriteFile(const std::string& Path, const std::string& Text) {
    std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
    testsupport::WriteFileText(Path, Text);
}

} // namespace

TEST(ClientDataPrepare, FullDownloadListsStartPageAndFavIconsAtEveryFolderLevel) {
    SiteRunFixture F;
    const std::string Start = F.Server.Url("/a/page.html");
    F.Site.SetStartURL(Start);
    TClientData& Run = F.MakeRun(TSiteAction::Strip);
    Run.InitialiseDownload();

    // Cutting the address where its path begins leaves the scheme, host and port, to which the
    // expected icon addresses are appended.
    const std::string Root = Start.substr(0, Start.find("/a/page.html"));
    // The order matters as well as the content: the start page is record 0, then come the icons
    // from the page's own folder up to the server root, so the checks below can use fixed indexes.
    EXPECT_EQ(F.RecordURLs(),
              (std::vector<std::string>{Start, Root + "/a/favicon.ico", Root + "/favicon.ico"}));
    // The flag is masked here, so other flags may be set on the start page too; the icon below
    // must carry FavIcon and nothing else.
    F.WithRecord(0, [&](PFileData& R) {
        EXPECT_EQ(R.Destination(), F.Folder + "page.html");
        EXPECT_EQ(R.FileFlags() & TFileFlag::RootFile, TFileFlag::RootFile);
    });
    F.WithRecord(2, [&](PFileData& R) {
        EXPECT_EQ(R.Destination(), F.DataFolder() + "favicon02.ico");
        EXPECT_EQ(R.FileFlags(), TFileFlag::FavIcon);
    });
    EXPECT_EQ(F.Site.RemoteRoot(), Root + "/a/");
    // A first run has no stored records, so the index of the last old one is -1; an update of a
    // stored list expects Count() - 1 instead.
    EXPECT_EQ(F.Site.OldLastFile(), -1);
    EXPECT_EQ(Run.InitialiseMessage, "Downloading");

    // The page first, then the other files in list order; each taken record
    // is marked as being fetched in this run.
    const std::vector<TURLData> Taken = F.TakeAll();
    // Stops the test on a wrong count, since the lines below index into Taken.
    ASSERT_EQ(Taken.size(), 3u);
    EXPECT_EQ(Taken[0].URL, Start);
    // The offer names a ".temp" file, while the record's destination above is plain "page.html".
    EXPECT_EQ(Taken[0].FileName, F.Folder + "page.html.temp");
    EXPECT_EQ(Taken[0].FileIndex, 0);
    EXPECT_EQ(Taken[0].FileDate, 0);
    EXPECT_EQ(Taken[2].URL, Root + "/favicon.ico");
    F.WithRecord(0, [](PFileData& R) {
        EXPECT_EQ(R.Status(), TDownloadState::Downloading);
        EXPECT_TRUE(R.ContinueThisGo());
    });

    // Each expected text runs on to the line end, so a longer value with the same beginning would
    // not match.
    const std::string Log = F.StripLog();
    EXPECT_TRUE(Contains(Log, ": Name=Test site\r\n"));
    EXPECT_TRUE(Contains(Log, ": Action=Strip\r\n"));
    EXPECT_TRUE(Contains(Log, ": SertverDepth=-1\r\n"));
    EXPECT_TRUE(Contains(Log, ": Initialise message: Downloading\r\n"));
}

TEST(ClientDataPrepare, PagesGoFirstByTheirExactExtensionAndEmptyListLinesAreSkipped) {
    SiteRunFixture F;
    const std::string List = F.Folder + "pages.txt";
    // An upper-case ".HTM" is no page for the offers; empty lines name
    // nothing; an address without a scheme gets http.
    WriteFile(List, F.Server.Url("/x.HTM") + "\r\n\r\n" + F.Server.Url("/z.png") + "\n  \n" +
                        F.Server.Url("/y.html").substr(7) + "\n");
    F.Site.SetSiteType(TSiteType::MultiPages);
    F.Site.SetMultiPagesFile(List);
    TClientData& Run = F.MakeRun(TSiteAction::Strip);
    Run.InitialiseDownload();

    std::vector<std::string> Order;
    for (const TURLData& R : F.TakeAll())
        Order.push_back(R.URL);
    EXPECT_EQ(Order, (std::vector<std::string>{F.Server.Url("/y.html"), F.Server.Url("/x.HTM"),
                                               F.Server.Url("/z.png")}));
}

TEST(ClientDataPrepare, MissingPagesFileIsLoggedAndTheRunGoesOn) {
    SiteRunFixture F;
    F.Site.SetSiteType(TSiteType::MultiPages);
    // Nothing writes this file, so reading the list fails; the run still gets through its
    // preparation, with an empty file list.
    F.Site.SetMultiPagesFile(F.Folder + "none.txt");
    TClientData& Run = F.MakeRun(TSiteAction::Strip);
    Run.InitialiseDownload();
    EXPECT_TRUE(Contains(F.StripLog(), "Error reading URL list file: " + F.Folder + "none.txt"));
    EXPECT_EQ(Run.FileList().Count(), 0);
}

// A first run's list saved with the given records' states, then a second
// run of Action prepared from it.
struct StoredSite {
    SiteRunFixture F;
    std::string Page, Image, Missing;

    // No page is fetched here, so the two images are entered by hand with AddLink; that has to
    // follow InitialiseDownload, which sets up the list with the start page.
    StoredSite() {
        Page = F.Server.Url("/index.html");
        F.Site.SetStartURL(Page);
        TClientData& First = F.MakeRun(TSiteAction::Strip);
        First.InitialiseDownload();
        Image = F.Server.Url("/pic.png");
        Missing = F.Server.Url("/gone.png");
        First.AddLink(Image, "", "", 0, 0, 0, F.Folder);
        First.AddLink(Missing, "", "", 0, 0, 0, F.Folder);
    }

    // Looks the record up by address, because preparation also lists favicon records and the
    // images' indexes are therefore not obvious.
    int IndexOf(const std::string& URL) { return F.Run->FileList().IndexOfRequest(URL, ""); }

    // Puts a record in the state an earlier run could have left. Retries starts at -1, so the 0
    // the continue test expects must come from the second run's preparation. The date 45000.5 has
    // an exact binary form, which lets the update test compare it for equality.
    void SetRecord(const std::string& URL, TDownloadState State, const std::string& Type,
                   bool Stored) {
        F.WithRecord(IndexOf(URL), [&](PFileData& R) {
            R.SetStatus(State);
            R.SetRetries(-1);
            R.SetFileType(Type);
            R.SetFileDate(45000.5);
            R.SetFileOnDisk(Stored);
            // The file is really written, so that the disk agrees with the record's stored flag.
            if (Stored)
                WriteFile(R.Destination(), "stored");
        });
    }

    // Writes the records as they are at this moment, so call it after the last SetRecord and
    // before making the second run.
    void Save() { F.Run->FileList().SaveToFile(F.DataFolder() + "FileList.cfg"); }
};

TEST(ClientDataPrepare, UpdateAsksAgainForStoredPagesWithTheirDateAndFetchesMissingFiles) {
    for (const bool Quick : {true, false}) {
        SCOPED_TRACE(Quick ? "quick update" : "full update");
        StoredSite S;
        S.SetRecord(S.Page, TDownloadState::Success, "text/html", true);
        S.SetRecord(S.Image, TDownloadState::Success, "image/png", true);
        S.SetRecord(S.Missing, TDownloadState::Failed, "image/png", false);
        S.Save();
        S.F.Site.SetQuickUpdate(Quick);
        TClientData& Run = S.F.MakeRun(TSiteAction::Update);
        Run.InitialiseDownload();

        // One stored page and one stored image give 1 and 1; the failed file is in neither count.
        EXPECT_EQ(S.F.Site.Pages(), 1);
        EXPECT_EQ(S.F.Site.Files(), 1);
        EXPECT_EQ(S.F.Site.OldLastFile(), S.F.Run->FileList().Count() - 1);
        std::vector<std::string> Asked;
        // Starts at a value no stored record has, so the date check below also fails if the page
        // is not offered at all.
        TDateTime PageDate = -1;
        for (const TURLData& R : S.F.TakeAll()) {
            Asked.push_back(R.URL);
            if (R.URL == S.Page)
                PageDate = R.FileDate;
        }
        EXPECT_EQ(PageDate, 45000.5);
        const bool ImageAsked = std::find(Asked.begin(), Asked.end(), S.Image) != Asked.end();
        const bool MissingAsked = std::find(Asked.begin(), Asked.end(), S.Missing) != Asked.end();
        // A quick update leaves stored files other than pages as they were;
        // a file that is not stored is fetched whatever its type.
        EXPECT_EQ(ImageAsked, !Quick);
        EXPECT_TRUE(MissingAsked);
        // In a quick update the image is left alone and counts as fetched already, giving 1; a
        // full update asks for it again, giving 0.
        EXPECT_EQ(Run.FetchedCount, Quick ? 1 : 0);
    }
}

TEST(ClientDataPrepare, ContinueTakesUpWhatTheInterruptedRunLeft) {
    StoredSite S;
    S.SetRecord(S.Page, TDownloadState::Success, "text/html", true);
    // Two interrupted transfers: this one has no stored copy and must return to NewWaiting, while
    // the next was updating a stored file and must return to OldWaiting.
    S.SetRecord(S.Image, TDownloadState::Downloading, "", false);
    S.SetRecord(S.Missing, TDownloadState::Downloadingupdate, "image/png", true);
    S.Save();
    // Read before the second run is made, so that it can be compared with the beginning of the log
    // afterwards.
    const std::string EarlierLog = S.F.StripLog();
    TClientData& Run = S.F.MakeRun(TSiteAction::ContinueStrip);
    Run.InitialiseDownload();

    S.F.WithRecord(S.IndexOf(S.Image), [](PFileData& R) {
        EXPECT_EQ(R.Status(), TDownloadState::NewWaiting);
        EXPECT_EQ(R.Retries(), 0);
    });
    S.F.WithRecord(S.IndexOf(S.Missing),
                   [](PFileData& R) { EXPECT_EQ(R.Status(), TDownloadState::OldWaiting); });
    EXPECT_GE(Run.FetchedCount, 1);
    const std::string Log = S.F.StripLog();
    // A continued run keeps the log of the run it continues.
    EXPECT_EQ(Log.substr(0, EarlierLog.size()), EarlierLog);
    EXPECT_TRUE(Contains(Log, "Was Aborted: " + S.Image));
    EXPECT_TRUE(Contains(Log, "Was Aborted: " + S.Missing));
    EXPECT_EQ(Run.InitialiseMessage, "Continuing to download");
    std::vector<std::string> Asked;
    for (const TURLData& R : S.F.TakeAll())
        Asked.push_back(R.URL);
    // The page was already fetched with success, so a continue does not ask for it again, unlike
    // an update.
    EXPECT_EQ(std::find(Asked.begin(), Asked.end(), S.Page), Asked.end());
    EXPECT_NE(std::find(Asked.begin(), Asked.end(), S.Image), Asked.end());
}

// A run on a stored list mirrors the folder the list's first address was
// found in, as the run that made the list did, before anything is fetched:
// a page found in it is stored under the site folder as before.
TEST(ClientDataPrepare, UpdateAndContinueTakeTheRootFromTheStoredFirstAddress) {
    struct Case {
        const char* Start; // the first address of the stored list
        const char* Root;
    };
    // The root reaches up to the last slash of the address: "/a/page.html" and "/a/dir" both give
    // "/a/", and "/a/" gives itself.
    const Case Cases[] = {{"/a/page.html", "/a/"}, {"/a/", "/a/"}, {"/a/dir", "/a/"}};
    for (const Case& C : Cases)
        for (const TSiteAction Action : {TSiteAction::Update, TSiteAction::ContinueStrip}) {
            SCOPED_TRACE(std::string(C.Start) + " " + std::to_string(static_cast<int>(Action)));
            SiteRunFixture F;
            F.Site.SetStartURL(F.Server.Url(C.Start));
            F.MakeRun(TSiteAction::Strip).InitialiseDownload();
            F.SaveList(false);
            // Replaces the root the first run set, so the expected value can come only from the
            // second run working it out from the stored list.
            F.Site.SetRemoteRoot("http://elsewhere.test/");
            TClientData& Run = F.MakeRun(Action);
            Run.InitialiseDownload();

            EXPECT_EQ(F.Site.RemoteRoot(), F.Server.Url(C.Root));
            // The link finder names what it finds from the same root.
            Run.Relocation(1, F.Server.Url(std::string(C.Root) + "sub/new.html"));
            // Record 1 is a favicon, used here just as a source other than the first address.
            // RedirectsTo gives the index of the target's record, and -1 must not get past the
            // assertion, as Found is the next index used. With root "/a/", the target
            // "/a/sub/new.html" is stored as "sub/new.html" under the site folder.
            int Found = -1;
            F.WithRecord(1, [&](PFileData& R) { Found = R.RedirectsTo(); });
            ASSERT_GE(Found, 0);
            F.WithRecord(Found, [&](PFileData& R) {
                EXPECT_EQ(R.Destination(), F.Folder + "sub/new.html");
            });
            // The first address redirected moves the site to the target's
            // folder, as if the target had been typed.
            Run.Relocation(0, F.Server.Url("/moved/index.html"));
            EXPECT_EQ(F.Site.RemoteRoot(), F.Server.Url("/moved/"));
        }
}

TEST(ClientDataPrepare, ParseOnlyFetchesNothingAndQueuesTheRunForParsing) {
    StoredSite S;
    S.SetRecord(S.Page, TDownloadState::Success, "text/html", true);
    S.Save();
    TClientData& Run = S.F.MakeRun(TSiteAction::ContinueStrip, true);
    int Queued = 0;
    // Set before preparation, so that a call made too early would be counted as well.
    Run.OnQueueForParse = [&](TClientData&) { ++Queued; };
    Run.InitialiseDownload();
    TURLData Request;
    // Asked twice on purpose: the second refusal must not queue the run again.
    EXPECT_FALSE(Run.GetNextFile(Request));
    EXPECT_FALSE(Run.GetNextFile(Request));
    // The end of the download comes on the next turn of the event loop,
    // never inside the pool's offer, and only once.
    EXPECT_EQ(Queued, 0);
    testsupport::RunEventLoopUntil([&] { return Queued > 0; });
    // Keeps the loop running a little after the first call, to give a second one time to show up.
    testsupport::RunEventLoopFor(std::chrono::milliseconds(20));
    EXPECT_EQ(Queued, 1);
    EXPECT_EQ(Run.Phase, TRunPhase::QueuedForParse);
    EXPECT_EQ(Run.EndStatus, TEndStatus::CompleteWorking);
}

TEST(ClientDataPrepare, ANewRunStartsNewLogsAndAContinueKeepsThem) {
    struct Case {
        TSiteAction Action;
        std::uint8_t PausedState;
        int Headers;      // run headers in "Strip.log" afterwards
        bool RecoverKept; // the earlier "Recover.log" is still there
    };
    // New runs leave one header and continued runs two. In these rows "Recover.log" survives
    // exactly where the paused state is 2, whatever the action: the first row starts a new
    // "Strip.log" and still keeps it.
    const Case Cases[] = {
        {TSiteAction::Strip, 2, 1, true},
        {TSiteAction::Update, 1, 1, false},
        {TSiteAction::ContinueStrip, 2, 2, true},
        {TSiteAction::ContinueUpdate, 3, 2, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(static_cast<int>(C.Action));
        SiteRunFixture F;
        F.Site.SetStartURL(F.Server.Url("/"));
        F.MakeRun(TSiteAction::Strip).InitialiseDownload();
        F.Run->Log("earlier run");
        WriteFile(F.DataFolder() + "Recover.log", "earlier\r\n");
        F.SaveList(false);
        F.Site.SetPausedState(C.PausedState);
        TClientData& Run = F.MakeRun(C.Action);
        Run.InitialiseDownload();
        Run.Log("this run");

        const std::string Log = F.StripLog();
        int Headers = 0;
        // Counts the headers by their "InitialiseData" text, resuming one character past each hit
        // until nothing more is found.
        for (std::size_t At = Log.find("InitialiseData"); At != std::string::npos;
             At = Log.find("InitialiseData", At + 1))
            ++Headers;
        EXPECT_EQ(Headers, C.Headers);
        // The marker line written by the first run must be there exactly when its header is.
        EXPECT_EQ(Contains(Log, "earlier run"), C.Headers == 2);
        EXPECT_TRUE(Contains(Log, ": this run\r\n"));
        EXPECT_EQ(std::filesystem::exists(F.DataFolder() + "Recover.log"), C.RecoverKept);
    }
}
