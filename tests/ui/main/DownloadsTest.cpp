#include "tests/ui/main/DownloadsFixture.h"

#include "engine/pool/Downloader.h"
#include "sites/SiteTagValues.h"
#include "ui/content/ContentArea.h"
#include "ui/content/PanelBack.h"
#include "ui/controls/Controls2.h"
#include "ui/controls/SiteTreeModel.h"
#include "ui/dialogs/PausedSites.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeView>

#include <filesystem>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

const TDateTime Morning = EncodeDateTime(2026, 3, 2, 10, 0, 0, 0);

const std::string ReadOnlyBox =
    "This site is read only and cannot be downloaded. If it has been copied off CD ensure none "
    "of the files are set to read only and try again.";
const std::string RunningBox = "This function is not available while the site is being downloaded";

} // namespace

// Every refusal of DoGo with its box or log line, and a start.
TEST_F(DownloadsTest, DoGoRefusesOrStarts) {
    FixedClock Clock(Morning);
    GetLog().SetFileName(DataFolder + "Log.log");
    // An error list from the last session opens the status window at the
    // first showing.
    WriteFileText(DataFolder + "Errors.txt", "2026-03-01\r\n09:00:00 Old: trouble\r\n");
    MakeForm().show();
    EXPECT_TRUE(Form->StatusWindow().isVisible());
    EXPECT_EQ(Form->StatusWindow().Pages()->currentIndex(), TV2Status::ErrorPage);
    EXPECT_TRUE(Form->Action(QStringLiteral("Downloadstatuswindow1"))->isChecked());

    TSite& Plain = AddSite("Plain");
    TSite& ReadOnly = AddSite("Locked");
    ReadOnly.SetReadOnly(true);
    TSite& Busy = AddSite("Busy");
    Busy.SetRunning(true);
    const struct {
        const char* Name;
        TSite* Site;
        bool Automatic;
        bool Dialup;
        std::deque<TMessageAnswer> Answers;
        std::deque<bool> Dials;
        std::vector<std::pair<std::string, int>> Boxes; // text, help context
        std::string Logged;
        std::string AutoLogged;
    } Cases[] = {
        {"no site", nullptr, false, false, {}, {}, {}, "", ""},
        {"read-only by the user", &ReadOnly, false, false, {}, {}, {{ReadOnlyBox, 1270}}, "", ""},
        {"read-only by the schedule",
         &ReadOnly,
         true,
         false,
         {},
         {},
         {},
         "Site: Locked could not be downloaded - it is read only.",
         ""},
        {"running, by the user",
         &Busy,
         false,
         false,
         {},
         {},
         {{RunningBox, 10010}},
         "Site already started: Busy",
         ""},
        {"running, by the schedule",
         &Busy,
         true,
         false,
         {},
         {},
         {},
         "Site already started: Busy",
         ""},
        {"dial refused",
         &Plain,
         true,
         true,
         {TMessageAnswer::No},
         {},
         {{"One or more queued sites is due for download. Connect?", 0}},
         "Starting Site: Plain",
         "User cancelled connection request"},
        {"dial failed while automatic",
         &Plain,
         true,
         true,
         {},
         std::deque<bool>(10, false),
         {},
         "Starting Site: Plain",
         "Unable to open dial up connection: no carrier"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Boxes.Messages.clear();
        Boxes.Answers = Case.Answers;
        Dialer->Outcomes = Case.Dials;
        UseDialup = Case.Dialup;
        SchManStart = Case.Answers.empty() ? 0 : 1;
        std::optional<bool> Started;
        EXPECT_FALSE(
            Form->DoGo(Case.Site, Case.Automatic, false, [&](bool Value) { Started = Value; }));
        ASSERT_TRUE(RunEventLoopUntil([&] { return Started.has_value(); }));
        EXPECT_FALSE(*Started);
        std::vector<std::pair<std::string, int>> Shown;
        for (const TMessage& Message : Boxes.Messages)
            Shown.emplace_back(Message.Text, Message.HelpContext);
        EXPECT_EQ(Shown, Case.Boxes);
        if (!Case.Logged.empty()) {
            EXPECT_TRUE(LogHas(Case.Logged));
        }
        if (!Case.AutoLogged.empty()) {
            EXPECT_NE(AutoLogText().find(Case.AutoLogged), std::string::npos);
        }
        EXPECT_FALSE(Plain.Running());
        EXPECT_EQ(Form->Engine().GetSiteCount(), 0);
        EXPECT_EQ(ActiveFile(), "");
    }
    EXPECT_EQ(Plain.LastAttempt(), Morning);

    UseDialup = false;
    Plain.SetLastAttempt(0);
    // From a page of the site, the content panel turns to the status page.
    Form->SelectNode(TSiteList::FindSiteNode(Form->SiteList().SiteTree(), &Plain));
    ASSERT_LT(Form->Panel()->CurrentPage(), ppSites);
    ASSERT_TRUE(Form->DoGo(&Plain, false, false));
    EXPECT_EQ(Form->Panel()->CurrentPage(), ppSpecial);
    EXPECT_TRUE(Plain.Running());
    EXPECT_EQ(Plain.LastAttempt(), Morning);
    EXPECT_EQ(Plain.SchWhen(), 1);
    EXPECT_EQ(ActiveFile(), std::to_string(Plain.RefNo()) + "\r\n");
    for (const char* Line : {"Starting Site: Plain", "DLEngine.AddSite", "ActiveList.AddSite",
                             ".DoGo completed succesfully."})
        EXPECT_TRUE(LogHas(Line)) << Line;
    EXPECT_FALSE(Form->StatusWindow().Idle());
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_FALSE(Plain.Running());
    EXPECT_EQ(Plain.Action(), TSiteAction::Update);
    EXPECT_FALSE(fs::exists(DataFolder + "active.dat"));
    EXPECT_TRUE(fs::exists(Plain.Folder() + "index.html"));
}

// What each end of a run leaves: the next action, the actions offered, the
// root file, the error line, the active list and the automatic log.
TEST_F(DownloadsTest, SiteDoneByEndStatus) {
    FixedClock Clock(Morning);
    MakeForm();
    TDownloader Pool;
    const std::string Dial = ": Dial up was disconnected and an error occured.";
    const struct {
        std::uint8_t End;
        int Code;
        bool Automatic;
        TSiteAction Before;
        std::uint8_t ActionsBefore;
        TSiteAction After;
        std::uint8_t ActionsAfter;
        bool RootKept;
        std::string Error;
        bool Listed;
        // Why the run paused itself, if it did.
        std::string Stopped = {};
    } Cases[] = {
        {1, 0, true, TSiteAction::Strip, 1, TSiteAction::Update, 11, true, "", false},
        {11, 0, false, TSiteAction::Strip, 1, TSiteAction::Update, 11, true,
         ": One or more errors occured during parsing.  Some files may not be browseable.", false},
        {3, 0, false, TSiteAction::Update, 11, TSiteAction::ContinueUpdate, 31, true, "", true},
        {3, 0, false, TSiteAction::Strip, 1, TSiteAction::ContinueStrip, 31, true, "", true},
        {3, 0, false, TSiteAction::Strip, 1, TSiteAction::ContinueStrip, 31, true,
         ": The server stopped answering: http://site.test (Connection refused)", true,
         "The server stopped answering: http://site.test (Connection refused)"},
        {13, 0, true, TSiteAction::None, 11, TSiteAction::ContinueUpdate, 31, true, "", true},
        {5, 0, false, TSiteAction::Strip, 1, TSiteAction::ContinueStrip, 29, false, "", true},
        {8, 0, true, TSiteAction::Update, 11, TSiteAction::Update, 11, true,
         ": Error downloading site: no such host", false},
        {8, 1001, false, TSiteAction::Update, 11, TSiteAction::Update, 11, true, "", false},
        {10, 0, false, TSiteAction::ContinueStrip, 31, TSiteAction::Update, 31, false,
         ": A disk error occured. Downloading has been aborted.", false},
        {2, 0, false, TSiteAction::ContinueStrip, 5, TSiteAction::Strip, 5, false, Dial, false},
        {12, 0, false, TSiteAction::Update, 11, TSiteAction::Update, 11, false, Dial, false},
        {4, 0, true, TSiteAction::Update, 11, TSiteAction::Update, 11, false,
         ": An unrecoverable error occured while downloading - this probably means you've run "
         "out of disk space",
         false},
    };
    // What the history says each run did (none for a run that never
    // started), in the order of the cases.
    const char* const Outcomes[] = {"completed", "errors", "paused", "paused", "serverstopped",
                                    "failed",    "paused", nullptr,  nullptr,  "failed",
                                    "failed",    "failed", "failed"};
    static_assert(std::size(Outcomes) == std::size(Cases));
    int N = 0;
    for (const auto& Case : Cases) {
        const char* const Outcome = Outcomes[N];
        const std::string Name = "Site" + std::to_string(++N);
        SCOPED_TRACE(Name + " ends " + std::to_string(Case.End));
        TSite& Site = AddSite(Name);
        Site.SetAction(Case.Before);
        Site.SetActions(TSiteActions::FromBits(Case.ActionsBefore));
        Site.SetRootFile(Site.Folder() + "index.html");
        Form->ActiveList().AddSite(Site);
        TClientData Run(Site, *Pool.NewClient(), Case.Before, Case.Automatic, false);
        Run.EndStatus = Case.End;
        Run.NotStartedCode = Case.Code;
        Run.NotStartedText = "no such host";
        Run.StoppedAnswering = Case.Stopped;
        Site.SetRunning(false);
        const std::string ErrorsBefore = ErrorText();
        const std::string AutoBefore = AutoLogText();

        Form->Engine().OnSiteDone(Form->Engine(), Run);

        EXPECT_EQ(Site.Action(), Case.After);
        EXPECT_EQ(Site.Actions().Bits(), Case.ActionsAfter);
        EXPECT_EQ(Site.LastAction(), Case.Before);
        EXPECT_EQ(Site.RootFile().empty(), !Case.RootKept);
        const std::string NewErrors = ErrorText().substr(ErrorsBefore.size());
        if (Case.Error.empty()) {
            EXPECT_EQ(NewErrors, "");
        } else {
            EXPECT_NE(NewErrors.find(" " + Name + Case.Error), std::string::npos) << NewErrors;
        }
        EXPECT_EQ(Form->ActiveList().IndexOf(Site.RefNo()) >= 0, Case.Listed);
        const std::string NewAuto = AutoLogText().substr(AutoBefore.size());
        const std::string Completed =
            Name +
            (Case.Error.empty() ? " completed without errors." : " completed - there were errors.");
        if (!Case.Automatic) {
            EXPECT_EQ(NewAuto, "");
        } else {
            EXPECT_NE(NewAuto.find(Completed), std::string::npos) << NewAuto;
        }
        if (Case.End == 1 || Case.End == 3) {
            EXPECT_EQ(Site.LastUpdate(), Morning);
        }
        // The history is on the disk as soon as the run has ended, its
        // first line saying what this run did.
        const std::string Saved = ReadFileText(DataFolder + "history.dat");
        if (Outcome != nullptr)
            EXPECT_EQ(Saved.substr(0, Saved.find('\n')),
                      Site.Folder() + ";-1;" + DateTimeToTagStr(Morning) + ";" + Outcome + "\r");
        else
            EXPECT_EQ(Saved.find(Site.Folder()), std::string::npos);
        Pool.RemoveClient(&Run.Client());
    }
    // The history has every site that downloaded, the last first; a run
    // that never started is no download.
    const std::string Last = Form->SiteList().Sites(Form->SiteList().Count() - 1)->Folder();
    std::vector<std::string> NeverStarted;
    for (int I = 0; I < Form->SiteList().Count(); ++I)
        if (Cases[I].End == 8)
            NeverStarted.push_back(Form->SiteList().Sites(I)->Folder());
    Form.reset();
    const std::string History = ReadFileText(DataFolder + "history.dat");
    EXPECT_EQ(History.rfind(Last, 0), 0u) << History;
    ASSERT_EQ(NeverStarted.size(), 2u);
    for (const std::string& Folder : NeverStarted)
        EXPECT_EQ(History.find(Folder), std::string::npos) << History;
}

// Download on a category asks once and starts the sites of its own subtree
// that can start; a sibling category is left alone.
TEST_F(DownloadsTest, GoOnACategory) {
    MakeForm().show();
    TSiteList& List = Form->SiteList();
    TSiteTree& Tree = List.SiteTree();
    TSiteTreeNode* Mine = List.AddCategoryNode(Tree, Tree.First(), nullptr, "Mine");
    TSiteTreeNode* Inner = List.AddCategoryNode(Tree, Mine, nullptr, "Inner");
    TSiteTreeNode* Other = List.AddCategoryNode(Tree, Tree.First(), nullptr, "Other");
    TSite& One = AddSite("One", Mine);
    TSite& Two = AddSite("Two", Inner);
    TSite& Busy = AddSite("Busy", Mine);
    Busy.SetRunning(true);
    TSite& Locked = AddSite("Locked", Inner);
    Locked.SetReadOnly(true);
    TSite& Outside = AddSite("Outside", Other);

    Form->SelectNode(Mine);
    QAction* Go = Form->Action(QStringLiteral("acGo"));
    ASSERT_TRUE(Go->isEnabled());
    Boxes.Answers = {TMessageAnswer::Cancel};
    Go->trigger();
    EXPECT_EQ(Boxes.Shown, std::vector<std::string>{"Download every site in category Mine?"});
    EXPECT_EQ(Form->Engine().GetSiteCount(), 0);

    Boxes.Shown.clear();
    Boxes.Messages.clear();
    Boxes.Answers = {TMessageAnswer::Yes};
    Go->trigger();
    ASSERT_FALSE(Boxes.Messages.empty());
    EXPECT_EQ(Boxes.Messages[0].Buttons, TMessageButtons::YesCancel);
    EXPECT_EQ(Boxes.Shown, (std::vector<std::string>{"Download every site in category Mine?",
                                                     ReadOnlyBox, RunningBox}));
    EXPECT_TRUE(One.Running());
    EXPECT_TRUE(Two.Running());
    EXPECT_FALSE(Locked.Running());
    EXPECT_FALSE(Outside.Running());
    EXPECT_EQ(Form->Engine().GetSiteCount(), 2);
    Busy.SetRunning(false);
    EXPECT_TRUE(WaitUntilIdle());
}

// A site runs from the main window, is paused from the status window,
// resumed and finished; the actions follow each step.
TEST_F(DownloadsTest, DownloadPauseResumeFinish) {
    // Two levels: each page has one of its own, found once it is read.
    for (int I = 0; I < 20; ++I) {
        const std::string Name = std::to_string(I) + ".html";
        Web.Set("/p" + Name, "<html><body><a href=\"q" + Name + "\">q</a></body></html>");
        Web.Set("/q" + Name, "<html><body>page</body></html>");
    }
    std::string Index = "<html><body>";
    for (int I = 0; I < 20; ++I)
        Index += "<a href=\"p" + std::to_string(I) + ".html\">p</a>";
    Web.Set("/index.html", Index + "</body></html>");
    Web.SetDelay(std::chrono::milliseconds(300));
    MakeForm().show();
    TSite& Site = AddSite("Pausing");
    Form->SelectNode(Form->SiteList().FindSiteNode(Form->SiteList().SiteTree(), &Site));
    QAction* Go = Form->Action(QStringLiteral("acGo"));
    EXPECT_EQ(Go->iconText(), QStringLiteral("Download"));
    Go->trigger();
    ASSERT_TRUE(Site.Running());
    EXPECT_FALSE(Go->isEnabled());
    EXPECT_TRUE(Form->StatusWindow().isVisible());

    // The figures of all sites, and of the selected one, as numbers.
    const auto Figure = [&](const char* Name) {
        const auto* Label = Form->StatusWindow().findChild<QLabel*>(QString::fromLatin1(Name));
        return Label != nullptr ? Label->text().toInt() : -1;
    };
    // Half done: pages fetched and read, others found and waiting.
    ASSERT_TRUE(RunEventLoopUntil([&] { return Figure("Files") > 24 && Figure("ToDo") < 18; }));
    const int Found = Figure("Files");
    const int Left = Figure("ToDo");
    Form->StatusWindow().PauseButton()->click();
    ASSERT_TRUE(RunEventLoopUntil([&] { return !Site.Running(); }));
    QCoreApplication::processEvents();
    // The paused run is gone; its files, and those still to fetch, are as
    // they were when it paused.
    for (const char* Name : {"Files", "SiteFiles"})
        EXPECT_EQ(Figure(Name), Found) << Name;
    for (const char* Name : {"ToDo", "SiteToDo"})
        EXPECT_EQ(Figure(Name), Left) << Name;
    EXPECT_EQ(Go->iconText(), QStringLiteral("Resume"));
    EXPECT_TRUE(Go->isEnabled());
    EXPECT_TRUE(Form->Action(QStringLiteral("acActionContinue"))->isEnabled());
    EXPECT_TRUE(Form->Action(QStringLiteral("acActionContinue"))->isChecked());
    EXPECT_EQ(ActiveFile(), std::to_string(Site.RefNo()) + "\r\n");

    Web.SetDelay(std::chrono::milliseconds(0));
    Go->trigger();
    ASSERT_TRUE(Site.Running());
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(Site.Action(), TSiteAction::Update);
    EXPECT_EQ(Go->iconText(), QStringLiteral("Update"));
    EXPECT_TRUE(fs::exists(Site.Folder() + "q19.html"));
    EXPECT_FALSE(fs::exists(DataFolder + "active.dat"));
    // No errors: the status window went away by itself.
    EXPECT_FALSE(Form->StatusWindow().isVisible());
    EXPECT_EQ(Figure("ToDo"), 0);
}

// A site whose server stops pauses itself and stays resumable: Resume while
// the server is still away pauses it again for the same reason, and Resume
// once the server is back completes the copy.
TEST_F(DownloadsTest, AServerThatStopsKeepsResumeUntilTheCopyIsComplete) {
    constexpr int Images = 40;
    const auto Serve = [](HttpTestServer& Site, std::chrono::milliseconds Delay) {
        std::string Page = "<html><body>";
        for (int I = 0; I < Images; ++I)
            Page += "<img src=\"i" + std::to_string(I) + ".png\">";
        Site.Route("/", HttpTestResponse::Text(Page + "</body></html>", "text/html"));
        HttpTestResponse Image = HttpTestResponse::Text("image", "image/png");
        Image.Delay = Delay;
        Site.Route("/i*", Image);
    };
    auto Away = std::make_unique<HttpTestServer>();
    Serve(*Away, std::chrono::milliseconds(50));
    const int Port = Away->Port();
    MakeForm().show();
    TSite& Site = AddSite("Stopping");
    Site.SetStartURL(Away->Url("/"));
    Form->SelectNode(Form->SiteList().FindSiteNode(Form->SiteList().SiteTree(), &Site));
    QAction* Go = Form->Action(QStringLiteral("acGo"));
    const std::string Listed = std::to_string(Site.RefNo()) + "\r\n";
    const std::string Line =
        "Stopping: The server stopped answering: http://127.0.0.1:" + std::to_string(Port);
    const auto Lines = [&] {
        const std::string Text = ErrorText();
        int Count = 0;
        for (std::size_t At = Text.find(Line); At != std::string::npos;
             At = Text.find(Line, At + 1))
            ++Count;
        return Count;
    };
    const auto Stored = [&] {
        int Count = 0;
        for (int I = 0; I < Images; ++I)
            Count += fs::exists(Site.Folder() + "i" + std::to_string(I) + ".png") ? 1 : 0;
        return Count;
    };

    Go->trigger();
    ASSERT_TRUE(Site.Running());
    ASSERT_TRUE(RunEventLoopUntil([&] {
        const TClientData* Run = Form->Engine().GetClient(0);
        return Run != nullptr && Run->FetchedCount >= 4;
    }));
    Away.reset();
    ASSERT_TRUE(RunEventLoopUntil([&] { return !Site.Running(); }));
    EXPECT_EQ(Lines(), 1) << ErrorText();
    EXPECT_EQ(Go->iconText(), QStringLiteral("Resume"));
    EXPECT_TRUE(Go->isEnabled());
    EXPECT_EQ(ActiveFile(), Listed);
    const int Before = Stored();
    EXPECT_LT(Before, Images);

    // Resume while the server is still away.
    Go->trigger();
    ASSERT_TRUE(Site.Running());
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(Lines(), 2) << ErrorText();
    EXPECT_EQ(Site.Action(), TSiteAction::ContinueStrip);
    EXPECT_EQ(Go->iconText(), QStringLiteral("Resume"));
    EXPECT_TRUE(Go->isEnabled());
    EXPECT_EQ(ActiveFile(), Listed);
    EXPECT_EQ(Form->ActiveList().IndexOf(Site.RefNo()), 0);
    EXPECT_EQ(Stored(), Before);

    // The server is back where it was.
    HttpTestServer::Options Again;
    Again.Port = Port;
    HttpTestServer Back(Again);
    Serve(Back, std::chrono::milliseconds(0));
    Go->trigger();
    ASSERT_TRUE(Site.Running());
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(Site.Action(), TSiteAction::Update);
    EXPECT_EQ(Go->iconText(), QStringLiteral("Update"));
    EXPECT_EQ(Stored(), Images);
    EXPECT_FALSE(fs::exists(DataFolder + "active.dat"));
    EXPECT_EQ(Lines(), 2);
}

// The paused-sites dialog starts what it lists without forgetting it, and
// removes through the active list's file.
TEST_F(DownloadsTest, PausedSites) {
    MakeForm().show();
    TPausedSites& Dialog = Form->PausedSites();
    Form->ShowPausedSites();
    EXPECT_EQ(Boxes.Shown, std::vector<std::string>{"There are no paused sites"});
    EXPECT_FALSE(Dialog.isVisible());

    std::vector<TSite*> Sites;
    for (const char* Name : {"A", "B", "C", "D"}) {
        Sites.push_back(&AddSite(Name));
        Sites.back()->SetPausedState(2);
        Form->ActiveList().AddSite(*Sites.back());
    }
    Form->ShowPausedSites();
    ASSERT_TRUE(Dialog.isVisible());
    EXPECT_EQ(Dialog.Grid()->rowCount(), 4);
    EXPECT_EQ(Dialog.Grid()->item(0, 1)->text(), QStringLiteral("Not parsed"));

    const auto Click = [&](const char* Name) {
        Dialog.findChild<QPushButton*>(QString::fromLatin1(Name))->click();
    };
    Dialog.Grid()->setCurrentCell(0, 0);
    Click("Resume");
    EXPECT_TRUE(Sites[0]->Running());
    // Still listed, so a crash does not forget it; no longer paused.
    EXPECT_GE(Form->ActiveList().IndexOf(Sites[0]->RefNo()), 0);
    EXPECT_NE(ActiveFile().find(std::to_string(Sites[0]->RefNo())), std::string::npos);
    EXPECT_EQ(Dialog.Rows().size(), 3u);

    Dialog.Grid()->setCurrentCell(0, 0);
    Click("Remove");
    EXPECT_FALSE(Sites[1]->Running());
    EXPECT_EQ(Form->ActiveList().IndexOf(Sites[1]->RefNo()), -1);
    EXPECT_EQ(ActiveFile().find(std::to_string(Sites[1]->RefNo()) + "\r\n"), std::string::npos);

    Click("ResumeAll");
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_TRUE(Sites[2]->Running());
    EXPECT_TRUE(Sites[3]->Running());
    // Each once: the first resumed site is not started again.
    EXPECT_EQ(Form->Engine().GetSiteCount(), 3);
    EXPECT_TRUE(WaitUntilIdle());

    // Resume paused sites starts what is listed; a number no site has
    // leaves the list in memory only.
    Form->ActiveList().AddRefNo(999);
    Form->ActiveList().AddSite(*Sites[1]);
    Form->Action(QStringLiteral("acResumePaused"))->trigger();
    EXPECT_TRUE(Sites[1]->Running());
    EXPECT_EQ(Form->ActiveList().IndexOf(999), -1);
    EXPECT_NE(ActiveFile().find("999\r\n"), std::string::npos);
    EXPECT_TRUE(WaitUntilIdle());
}

// A lost connection is answered at once; the question and the dial follow
// on the event loop and end in the engine's ReconnectDone.
TEST_F(DownloadsTest, ConnectionLost) {
    // The start page never comes: the run waits for it until it ends.
    HttpTestResponse Stalled;
    Stalled.Stall = true;
    Server.Route("/index.html", Stalled);
    MakeForm();
    UseDialup = true;
    Dialer->Open = {"Modem"};
    TSite& Site = AddSite("Lost");
    ASSERT_TRUE(Form->DoGo(&Site, false, false));
    TClientData& Run = *Form->Engine().GetClient(0);
    const struct {
        const char* Name;
        TMessageAnswer Answer;
        std::deque<bool> Dials;
        bool Failed;
    } Cases[] = {
        {"reconnected", TMessageAnswer::Yes, {true}, false},
        {"refused", TMessageAnswer::No, {}, true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Boxes.Shown.clear();
        Boxes.Hold = true;
        Dialer->Outcomes = Case.Dials;
        Dialer->Open.clear();
        Run.WaitingForReconnection = true;
        int Answer = -1;
        Form->Engine().OnConnectionLost(Run, Answer);
        EXPECT_EQ(Answer, 2);
        // Nothing was asked inside the transfer's event.
        EXPECT_TRUE(Boxes.Shown.empty());
        ASSERT_TRUE(RunEventLoopUntil([&] { return !Boxes.Held.empty(); }));
        EXPECT_EQ(Boxes.Shown, std::vector<std::string>{
                                   "The dial up connection has been lost. Would you like to "
                                   "reconnect?"});
        // A second loss while the first is handled waits for the same.
        int Second = -1;
        Form->Engine().OnConnectionLost(Run, Second);
        EXPECT_EQ(Second, 2);
        Boxes.Answer(Case.Answer);
        if (Case.Failed) {
            EXPECT_NE(Run.EndStatus, TEndStatus::Running);
            EXPECT_NE(AutoLogText().find("Disconnected.  User cancelled reconnection request."),
                      std::string::npos);
        } else {
            ASSERT_TRUE(RunEventLoopUntil([&] { return !Run.WaitingForReconnection; }));
            EXPECT_EQ(Run.EndStatus, TEndStatus::Running);
        }
        EXPECT_EQ(Boxes.Held.size(), 0u);
    }
    EXPECT_TRUE(WaitUntilIdle());
}

// The file limits of unattended runs pause and parse a run after the file
// event that crossed them has returned.
TEST_F(DownloadsTest, FileLimitPausesAfterTheEvent) {
    std::string Index = "<html><body>";
    for (int I = 0; I < 10; ++I) {
        Web.Set("/p" + std::to_string(I) + ".html", "<html><body>page</body></html>");
        Index += "<a href=\"p" + std::to_string(I) + ".html\">p</a>";
    }
    Web.Set("/index.html", Index + "</body></html>");
    MakeForm();
    SchMaxSiteFiles = 2;
    Form->SetAutomatic(true);
    TSite& Site = AddSite("Limited");
    auto Original = Form->Engine().OnFileDone;
    bool PausedInside = false;
    Form->Engine().OnFileDone = [&](TDLEngine& Sender) {
        std::vector<TRunPhase> Before;
        for (int I = 0; I < Sender.GetClientCount(); ++I)
            Before.push_back(Sender.GetClient(I)->Phase);
        Original(Sender);
        for (int I = 0; I < Sender.GetClientCount(); ++I)
            if (Before[I] != Sender.GetClient(I)->Phase)
                PausedInside = true;
    };
    ASSERT_TRUE(Form->DoGo(&Site, true, false));
    ASSERT_TRUE(WaitUntilIdle());
    SchMaxSiteFiles = 0;
    EXPECT_FALSE(PausedInside);
    EXPECT_NE(AutoLogText().find("Limited: Max file count exceeded - aborting"), std::string::npos);
    EXPECT_EQ(Site.Action(), TSiteAction::ContinueStrip);
}

// An unattended run that could not get some of the site's files did not
// complete without errors: the error list names the site and how many
// files failed (the site's missing icon is none of them), and it is kept
// on the disk.
TEST_F(DownloadsTest, FilesThatFailedAreErrorsOfTheRun) {
    Web.Set("/index.html", "<html><body><img src=\"gone.png\"><img src=\"lost.png\">"
                           "<a href=\"a.html\">a</a></body></html>");
    MakeForm();
    TSite& Site = AddSite("Pictures");
    ASSERT_TRUE(Form->DoGo(&Site, true, false));
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_TRUE(fs::exists(Site.Folder() + "a.html"));
    EXPECT_NE(AutoLogText().find("Pictures completed - there were errors."), std::string::npos)
        << AutoLogText();
    const std::string Failed =
        "Pictures: 2 files could not be downloaded (the site's Errors tab lists them).";
    EXPECT_NE(ErrorText().find(Failed), std::string::npos) << ErrorText();
    EXPECT_NE(ReadFileText(DataFolder + "Errors.txt").find(Failed), std::string::npos);
}

// Pause (the selected site's run) and Pause All (every run) of the Download
// menu pause as the status window's Quick Pause does; View Report shows
// the report page of a downloaded site in the browser pane; deleting the
// copy leaves nothing of the program behind and says nothing.
TEST_F(DownloadsTest, MenusPauseShowTheReportAndDeleteTheCopy) {
    std::string Index = "<html><body>";
    for (int I = 0; I < 20; ++I) {
        Web.Set("/p" + std::to_string(I) + ".html", "<html><body>page</body></html>");
        Index += "<a href=\"p" + std::to_string(I) + ".html\">p</a>";
    }
    Web.Set("/index.html", Index + "</body></html>");
    Web.SetDelay(std::chrono::milliseconds(100));
    MakeForm().show();
    TSite& First = AddSite("First");
    TSite& Second = AddSite("Second");
    const auto Select = [&](TSite& Site) {
        Form->SelectNode(Form->SiteList().FindSiteNode(Form->SiteList().SiteTree(), &Site));
    };
    QAction* Go = Form->Action(QStringLiteral("acGo"));
    QAction* Pause = Form->Action(QStringLiteral("acPause"));
    QAction* PauseAll = Form->Action(QStringLiteral("acPauseAll"));
    QAction* Report = Form->Action(QStringLiteral("acViewReport"));
    EXPECT_EQ(PauseAll->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));

    Select(First);
    EXPECT_FALSE(Report->isEnabled());
    Go->trigger();
    ASSERT_TRUE(First.Running());
    ASSERT_TRUE(Pause->isEnabled());
    Pause->trigger();
    ASSERT_TRUE(RunEventLoopUntil([&] { return !First.Running(); }));
    EXPECT_EQ(First.Action(), TSiteAction::ContinueStrip);
    EXPECT_EQ(Go->iconText(), QStringLiteral("Resume"));

    Go->trigger();
    Select(Second);
    Go->trigger();
    ASSERT_TRUE(First.Running() && Second.Running());
    ASSERT_TRUE(PauseAll->isEnabled());
    PauseAll->trigger();
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(First.Action(), TSiteAction::ContinueStrip);
    EXPECT_EQ(Second.Action(), TSiteAction::ContinueStrip);
    EXPECT_FALSE(fs::exists(Second.Folder() + "p19.html"));

    Web.SetDelay(std::chrono::milliseconds(0));
    Select(First);
    Go->trigger();
    ASSERT_TRUE(WaitUntilIdle());
    ASSERT_EQ(First.Action(), TSiteAction::Update);
    const std::string Page = First.Folder() + "Siteloom/whatsnew.html";
    ASSERT_TRUE(fs::exists(Page));
    Select(First);
    ASSERT_TRUE(Report->isEnabled());
    Boxes.Shown.clear();
    Report->trigger();
    EXPECT_TRUE(Boxes.Shown.empty());
    TContentArea& Content = *Form->Content();
    EXPECT_TRUE(RunEventLoopUntil([&] {
        return Content.NewLocation->currentText().endsWith(
            QStringLiteral("Siteloom/whatsnew.html"));
    })) << Content.NewLocation->currentText().toStdString();
    EXPECT_EQ(Content.NewPages->currentWidget(), Content.NewBrowser);

    // The copy holds the program's data files, their backups and the
    // parse's cache: all of it goes with the copy, without a word.
    const std::string Folder = First.Folder();
    ASSERT_TRUE(fs::exists(Folder + "Siteloom/PageLinks.dat"));
    Boxes.Shown.clear();
    Form->DeleteSiteParts(&First, true, true);
    EXPECT_EQ(Boxes.Shown, std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(Folder));
}
