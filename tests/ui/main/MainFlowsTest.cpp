#include "ui/main/MainForm.h"

#include "engine/DLEngine.h"
#include "foundation/CmdMgr.h"
#include "foundation/Globals.h"
#include "foundation/Logging.h"
#include "foundation/ScramblePassword.h"
#include "platform/OpenUrl.h"
#include "platform/ProtectedData.h"
#include "platform/Shutdown.h"
#include "sites/DiskFileList.h"
#include "sites/Site.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FileText.h"
#include "tests/support/FixedClock.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempHome.h"
#include "tests/ui/RecordedMessages.h"
#include "ui/controls/SiteTreeModel.h"
#include "ui/controls/SpinTime.h"
#include "ui/dialogs/DeleteConfirm.h"
#include "ui/dialogs/ReparseDialog.h"
#include "ui/sites/BrowserWizard.h"
#include "ui/sites/SchedulesForm.h"
#include "ui/sites/SiteWizard3.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using testsupport::ReadFileText;
using testsupport::RunEventLoopUntil;
using testsupport::WriteFileText;

bool Contains(const std::string& Text, const std::string& Part) {
    return Text.find(Part) != std::string::npos;
}

// A window on a data folder of its own, with the options of a fresh
// installation and no tray host (the offscreen platform has none).
class MainFlows : public ::testing::Test {
protected:
    void SetUp() override {
        InitializeGlobals();
        if (const char* Resources = std::getenv("TARNWICK_RESOURCES"))
            ProgramFolder = std::string(Resources) + "/";
    }
    void TearDown() override {
        platform::SetPowerOffRunner({});
        platform::SetOpenUrlRunner({});
    }

    std::unique_ptr<TMainForm> FreshForm(const std::string& Name) {
        DataFolder = testsupport::MakeTempFolder(Name);
        DefaultRoot = testsupport::MakeTempFolder(Name + "-sites");
        GlobalsFileName = DataFolder + "Globals.dat";
        GetLog().SetFileName(DataFolder + "Log.log");
        Boxes.Shown.clear();
        Boxes.Answers.clear();
        return std::make_unique<TMainForm>(Boxes);
    }

    std::string SitesFile() const { return ReadFileText(DataFolder + "Sites.dat"); }
    std::string LogText() const { return ReadFileText(DataFolder + "Log.log"); }

    // The wizard the last flow opened, once it is on the screen.
    static TSiteWizardForm* Wizard(TMainForm& Form) {
        EXPECT_TRUE(RunEventLoopUntil([&] { return Form.OpenWizard() != nullptr; }));
        return Form.OpenWizard();
    }

    // A window with a downloaded copy selected, for the commands that open
    // it on the desktop; the copy's folder.
    static std::string SelectDownloadedCopy(TMainForm& Form) {
        Form.HandleParameters({});
        TSiteList& List = Form.SiteList();
        TSite* Site = List.AddSite();
        Site->SetName("Copy");
        const std::string Folder = testsupport::MakeTempFolder("copy");
        Site->SetFolder(Folder);
        fs::create_directories(Folder + "Siteloom");
        WriteFileText(Folder + "Siteloom/Strip.log", "run");
        WriteFileText(Folder + "index.html", "<p>the copy</p>");
        Site->SetRootFile(Folder + "index.html");
        Form.SelectNode(List.AddSiteNode(List.SiteTree(), List.SiteTree().First(), Site));
        return Folder;
    }

    // True when the menu bar's menu Menu holds an item Item.
    static bool HasMenuItem(TMainForm& Form, const char* Menu, const char* Item) {
        for (QAction* Top : Form.menuBar()->actions())
            if (Top->text() == QLatin1String(Menu) && Top->menu() != nullptr)
                for (QAction* Each : Top->menu()->actions())
                    if (Each->text() == QLatin1String(Item))
                        return true;
        return false;
    }

    testsupport::TRecordedMessages Boxes;
};

// Every parameter is scanned, the first included; the program closes for
// real on another program's request and when no tray can bring it back,
// and it powers off only after its lists were saved.
TEST_F(MainFlows, CommandLineClosingAndShutDown) {
    const struct {
        QStringList Params;
        bool Shown;
        bool CloseReally;
    } Cases[] = {
        {{"-hidden", "-forceclose"}, false, true},
        {{"-forceclose"}, true, true},
        {{"-HIDDEN"}, false, false},
        {{"-FORCECLOSE", "-hidden"}, true, true},
        {{}, true, false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Params.join(QLatin1Char(' ')).toStdString());
        auto Form = FreshForm("params");
        Form->HandleParameters(Case.Params);
        EXPECT_EQ(Form->isVisible(), Case.Shown);
        EXPECT_EQ(Form->CloseReally(), Case.CloseReally);
    }

    // The tray option without a tray host: the close ends the program.
    ShowInTray = true;
    auto Form = FreshForm("notray");
    Form->HandleParameters({});
    EXPECT_TRUE(Form->close());
    EXPECT_FALSE(Form->isVisible());
    EXPECT_TRUE(fs::exists(DataFolder + "Sites.dat"));
    ShowInTray = false;

    Form = FreshForm("message");
    Form->HandleParameters({});
    Form->ShutDownMessage();
    EXPECT_FALSE(Form->isVisible());
    EXPECT_TRUE(Form->CloseReally());
    EXPECT_TRUE(fs::exists(DataFolder + "Sites.dat"));

    // A close request waits for the end of start-up.
    Form = FreshForm("close");
    Form->HandleParameters({});
    Form->RequestClose();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Form->isVisible());
    Form->SetStarted();
    EXPECT_TRUE(RunEventLoopUntil([&] { return !Form->isVisible(); }));
    EXPECT_TRUE(Contains(LogText(), "Closing Quillfen"));

    // SIGTERM closes for real and saves, as a log-out does.
    Form = FreshForm("sigterm");
    Form->HandleParameters({});
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    EXPECT_TRUE(RunEventLoopUntil([&] { return !Form->isVisible(); }));
    EXPECT_TRUE(Form->CloseReally());
    EXPECT_TRUE(fs::exists(DataFolder + "Sites.dat"));

    // An unattended power-off (its countdown came before the request): the
    // lists are saved, then the system is asked.
    for (const bool Accepted : {true, false}) {
        SCOPED_TRACE(Accepted);
        Form = FreshForm("shutdown");
        bool SavedFirst = false;
        int Calls = 0;
        const std::string Sites = DataFolder + "Sites.dat";
        platform::SetPowerOffRunner(
            [&](const std::string& Program, const std::vector<std::string>& Arguments) {
                ++Calls;
                EXPECT_EQ(Program, "systemctl");
                EXPECT_EQ(Arguments, std::vector<std::string>{"poweroff"});
                SavedFirst = fs::exists(Sites);
                return Accepted;
            });
        Form->HandleParameters({"-hidden"});
        Form->SetStarted();
        EXPECT_FALSE(fs::exists(Sites));
        Form->RequestShutDown();
        EXPECT_TRUE(RunEventLoopUntil([&] { return Calls > 0; }));
        EXPECT_EQ(Calls, 1);
        EXPECT_TRUE(SavedFirst);
        EXPECT_EQ(Contains(LogText(), "Shutdown error: "), !Accepted);
        // The log says what happens here: the computer goes off.
        EXPECT_TRUE(
            Contains(ReadFileText(DataFolder + "AutoLog.txt"), "Switching the computer off"));
    }
}

// Copied and dropped addresses become site offers only when they are one
// address of the web; the question is a box that does not block, and the
// wizard gets the address whole.
TEST_F(MainFlows, CopiedAndDroppedAddresses) {
    Clipboard = true;
    auto Form = FreshForm("clipboard");
    Form->HandleParameters({});
    Form->activateWindow();
    ASSERT_TRUE(RunEventLoopUntil([&] { return Form->isActiveWindow(); }));
    Form->SetStarted();

    Form->ClipboardText("ftp://files.test/");
    Form->ClipboardText("javascript:alert(1)");
    QCoreApplication::processEvents();
    EXPECT_TRUE(Boxes.Shown.empty());

    Boxes.Answers = {TMessageAnswer::No};
    // Heard from the clipboard itself.
    QGuiApplication::clipboard()->setText(QStringLiteral("https://secure.test/start"));
    EXPECT_TRUE(RunEventLoopUntil([&] { return !Boxes.Shown.empty(); }));
    EXPECT_EQ(Boxes.Shown, std::vector<std::string>{"Would you like to add the site "
                                                    "'https://secure.test/start' to Quillfens "
                                                    "site list?"});
    QCoreApplication::processEvents();
    EXPECT_EQ(Form->OpenWizard(), nullptr);

    Boxes.Shown.clear();
    Boxes.Answers = {TMessageAnswer::Yes};
    Form->ClipboardText("HTTPS://Secure.test/");
    TSiteWizardForm* Offered = Wizard(*Form);
    ASSERT_NE(Offered, nullptr);
    EXPECT_EQ(Offered->URL->text(), "HTTPS://Secure.test/");
    Offered->done(QDialog::Rejected);
    QCoreApplication::processEvents();
    ASSERT_TRUE(RunEventLoopUntil([&] { return Form->OpenWizard() == nullptr; }));

    // A drop goes straight to the wizard, in the category it fell on.
    Boxes.Shown.clear();
    TSiteTree& Tree = Form->SiteList().SiteTree();
    TSiteTreeNode* Category =
        Form->SiteList().AddCategoryNode(Tree, Tree.First(), nullptr, "Dropped here");
    // Dropped on the category's row: the address list counts, not the text.
    QTreeView* View = Form->SiteTreeView();
    View->expand(Form->SiteTreeModel()->IndexOf(Tree.First()));
    QCoreApplication::processEvents();
    const QRect Row = View->visualRect(Form->SiteTreeModel()->IndexOf(Category));
    ASSERT_FALSE(Row.isEmpty());
    const QPoint At = View->viewport()->mapTo(Form.get(), Row.center());
    QMimeData Data;
    Data.setUrls({QUrl(QStringLiteral("https://dropped.test/a?b=c"))});
    Data.setText(QStringLiteral("http://text.test/"));
    QDropEvent Drop(QPointF(At), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    // Handed to the window itself: outside a real drag Qt's dispatcher
    // drops it.
    static_cast<QObject*>(Form.get())->event(&Drop);
    EXPECT_TRUE(Drop.isAccepted());
    Offered = Wizard(*Form);
    ASSERT_NE(Offered, nullptr);
    EXPECT_TRUE(Boxes.Shown.empty());
    EXPECT_EQ(Offered->URL->text(), "https://dropped.test/a?b=c");
    Offered->Name->setText(QStringLiteral("Dropped"));
    Offered->SchedGo->setChecked(true);
    Offered->OK->click();
    ASSERT_TRUE(RunEventLoopUntil([&] { return Form->OpenWizard() == nullptr; }));
    ASSERT_EQ(Form->SiteList().Count(), 1);
    const TSiteTreeNode* Node = TSiteList::FindSiteNode(Tree, Form->SiteList().Sites(0));
    ASSERT_NE(Node, nullptr);
    EXPECT_EQ(Node->Parent(), Category);
    EXPECT_EQ(Form->SiteList().Sites(0)->StartURL(), "https://dropped.test/a?b=c");
}

// The page commands the window answers: a command built from attributes
// keeps quotes inside values; an added site's log line keeps its login out.
TEST_F(MainFlows, PageCommands) {
    auto Form = FreshForm("commands");
    Form->HandleParameters({});
    QCoreApplication::processEvents();

    struct TProbe {
        std::vector<std::pair<std::string, std::string>> Seen;
        void Request(TCommandManager&, TCommand& Command, bool& Handled, std::string& Result) {
            if (Command.Name() != "probe")
                return;
            Handled = true;
            Result = "T";
            for (int I = 0; I < Command.Count(); ++I)
                Seen.emplace_back(Command.Attrs(I)->Name(), Command.Attrs(I)->Value().AsString());
        }
    } Probe;
    const auto Handler = TCommandRequestEvent::Of<&TProbe::Request>(&Probe);
    CommandManager().AddHandler(Handler);
    CommandManager().ExecuteURL(
        "app://docommand?command=probe&title=%22a%22%20b%3D%22x%22&other=1");
    CommandManager().RemoveHandler(Handler);
    EXPECT_EQ(Probe.Seen, (std::vector<std::pair<std::string, std::string>>{
                              {"title", "\"a\" b=\"x\""}, {"other", "1"}}));
    CommandManager().ExecuteURL("app://docommand?title=x");
    EXPECT_EQ(Boxes.Shown, std::vector<std::string>{"Error handling command: docommand: Command "
                                                    "DoCommand must have a command attribute."});

    ShowDeals = true;
    CommandManager().ExecuteURL("app://noshowdeals");
    EXPECT_FALSE(ShowDeals);

    const std::string Key =
        QUrl::toPercentEncoding(QString::fromStdString(ScramblePassword("s3cret"))).toStdString();
    CommandManager().ExecuteURL(
        "app://addsite?showdialog=no&name=Cmd&schwhen=1&login=yes&username=me&key=" + Key +
        "&url=http://a.test/login?user=me&pw=s3cret");
    ASSERT_TRUE(RunEventLoopUntil([&] { return Form->SiteList().Count() == 1; }));
    const std::string Log = LogText();
    EXPECT_TRUE(Contains(Log, "Command: addsite. URL: http://a.test/login?user=me&pw=*****. "
                              "Name: Cmd. RefNo: "))
        << Log;
    EXPECT_FALSE(Contains(Log, "s3cret"));
    EXPECT_TRUE(Contains(SitesFile(), "name=\"Cmd\""));

    // "siteproperties" edits the site once the page's navigation is over.
    CommandManager().ExecuteURL("app://siteproperties?siteid=" +
                                std::to_string(Form->SiteList().Sites(0)->RefNo()));
    EXPECT_EQ(Form->OpenWizard(), nullptr);
    TSiteWizardForm* Edit = Wizard(*Form);
    ASSERT_NE(Edit, nullptr);
    EXPECT_EQ(Edit->windowTitle(), "Edit Site Properties");
    Edit->done(QDialog::Rejected);
    ASSERT_TRUE(RunEventLoopUntil([&] { return Form->OpenWizard() == nullptr; }));

    // A paused site resumes by "id" or "siteid"; "downloadsite" starts one.
    testsupport::HttpTestServer Server;
    Server.Route("/", testsupport::HttpTestResponse::Text("<html>home</html>", "text/html"));
    TSite* Site = Form->SiteList().Sites(0);
    Site->SetStartURL(Server.Url("/"));
    Site->SetFolder(testsupport::MakeTempFolder("paused"));
    const std::string Number = std::to_string(Site->RefNo());
    for (const std::string& Command :
         {"app://resumepaused?id=" + Number, "app://resumepaused?siteid=" + Number,
          "app://downloadsite?siteid=" + Number}) {
        SCOPED_TRACE(Command);
        CommandManager().ExecuteURL(Command);
        EXPECT_TRUE(Site->Running());
        // Closing while a site downloads asks first; No keeps the window.
        Boxes.Answers = {TMessageAnswer::No};
        EXPECT_FALSE(Form->close());
        EXPECT_EQ(Boxes.Shown.back(),
                  "Sites are still being downloaded. Stop them and close Quillfen?");
        EXPECT_TRUE(Form->isVisible());
        EXPECT_TRUE(RunEventLoopUntil([&] { return !Site->Running(); }));
    }
    // No such site: nothing.
    CommandManager().ExecuteURL("app://resumepaused?id=999");
    EXPECT_FALSE(Site->Running());
}

// The site flows on fixture folders: the new site joins the list only on
// OK, an edit moves and renames, the delete rules, opening and importing.
TEST_F(MainFlows, AddEditDeleteOpenAndImport) {
    auto Form = FreshForm("flows");
    Form->HandleParameters({});
    QCoreApplication::processEvents();
    TSiteList& List = Form->SiteList();
    TSiteTree& Tree = List.SiteTree();
    TSiteTreeNode* Root = Tree.First();

    // Cancel: a save while the wizard is open writes no site, nor after.
    Form->AddSiteFlow(Root, "http://cancelled.test/", 0);
    TSiteWizardForm* New = Wizard(*Form);
    ASSERT_NE(New, nullptr);
    New->Name->setText(QStringLiteral("Cancelled"));
    EXPECT_EQ(List.Count(), 0);
    ASSERT_TRUE(Form->SaveSiteList());
    EXPECT_FALSE(Contains(SitesFile(), "Cancelled"));
    New->done(QDialog::Rejected);
    ASSERT_TRUE(RunEventLoopUntil([&] { return Form->OpenWizard() == nullptr; }));
    EXPECT_EQ(List.Count(), 0);
    EXPECT_FALSE(Contains(SitesFile(), "Cancelled"));

    Form->AddSiteFlow(Root, "http://kept.test/", 0);
    New = Wizard(*Form);
    ASSERT_NE(New, nullptr);
    New->Name->setText(QStringLiteral("Kept"));
    New->SchedGo->setChecked(true);
    New->OK->click();
    ASSERT_TRUE(RunEventLoopUntil([&] { return Form->OpenWizard() == nullptr; }));
    ASSERT_EQ(List.Count(), 1);
    TSite* Kept = List.Sites(0);
    EXPECT_TRUE(Contains(SitesFile(), "name=\"Kept\""));
    EXPECT_EQ(Kept->Folder().back(), '/');
    EXPECT_EQ(Kept->Action(), TSiteAction::Strip);
    EXPECT_EQ(Form->CurrentSite(), Kept);

    // Edit: a new name and another category.
    TSiteTreeNode* Other = List.AddCategoryNode(Tree, Root, nullptr, "Other");
    Form->EditSite(Kept);
    TSiteWizardForm* Edit = Wizard(*Form);
    ASSERT_NE(Edit, nullptr);
    Edit->Name->setText(QStringLiteral("Renamed"));
    int OtherIndex = 0;
    for (const TSiteTreeNode* Node = Edit->CategoryTree().First();
         Node != nullptr && Node->Text() != "Other"; Node = Edit->CategoryTree().Next(Node))
        ++OtherIndex;
    Edit->SelectCategory(OtherIndex);
    Edit->OK->click();
    ASSERT_TRUE(RunEventLoopUntil([&] { return Form->OpenWizard() == nullptr; }));
    const TSiteTreeNode* KeptNode = TSiteList::FindSiteNode(Tree, Kept);
    ASSERT_NE(KeptNode, nullptr);
    EXPECT_EQ(KeptNode->Parent(), Other);
    EXPECT_EQ(KeptNode->Text(), "Renamed");
    EXPECT_TRUE(Contains(SitesFile(), "name=\"Renamed\""));

    // Delete: the root never, a category only when empty, a site's files
    // without its entry.
    Boxes.Shown.clear();
    Form->DeleteNode(Root);
    Form->DeleteNode(Other);
    EXPECT_EQ(Boxes.Shown, (std::vector<std::string>{"You cannot delete the root node",
                                                     "You cannot delete a category unless it "
                                                     "is empty."}));
    TSiteTreeNode* Empty = List.AddCategoryNode(Tree, Root, nullptr, "Empty");
    Boxes.Shown.clear();
    Boxes.Answers = {TMessageAnswer::Yes};
    Form->DeleteNode(Empty);
    EXPECT_EQ(Boxes.Shown, std::vector<std::string>{"Delete the category 'Empty'?"});
    EXPECT_EQ(List.FindCategoryNode("\\Sites\\Empty\\"), nullptr);
    fs::create_directories(Kept->Folder() + "Siteloom");
    WriteFileText(Kept->Folder() + "page.html", "x");
    Kept->SetAction(TSiteAction::Update);
    const auto DeleteWith = [&](bool Entry, bool Files) {
        Form->DeleteNode(TSiteList::FindSiteNode(Tree, Kept));
        TDeleteConfirm* Dialog = nullptr;
        ASSERT_TRUE(RunEventLoopUntil(
            [&] { return (Dialog = Form->findChild<TDeleteConfirm*>()) != nullptr; }));
        EXPECT_TRUE(Dialog->Site()->isChecked());
        EXPECT_FALSE(Dialog->Files()->isChecked());
        EXPECT_TRUE(Dialog->Files()->isEnabled());
        // The dialog says which site it deletes.
        EXPECT_TRUE(Dialog->SiteName()->isVisible());
        EXPECT_EQ(Dialog->SiteName()->text().toStdString(),
                  "Site: " + Kept->Name() +
                      "\nAddress: http://kept.test/\nFolder: " + Kept->Folder());
        Dialog->Site()->setChecked(Entry);
        Dialog->Files()->setChecked(Files);
        Dialog->accept();
        ASSERT_TRUE(
            RunEventLoopUntil([&] { return Form->findChild<TDeleteConfirm*>() == nullptr; }));
    };
    DeleteWith(false, true);
    EXPECT_EQ(List.Count(), 1);
    // What the program stored goes; a file it did not list stays.
    EXPECT_FALSE(fs::exists(Kept->Folder() + "Siteloom"));
    EXPECT_TRUE(fs::exists(Kept->Folder() + "page.html"));
    EXPECT_EQ(Kept->Action(), TSiteAction::Strip);
    DeleteWith(true, false);
    EXPECT_EQ(List.Count(), 0);
    for (const TSiteTreeNode* Node = Tree.First(); Node != nullptr; Node = Tree.Next(Node))
        EXPECT_NE(Node->Kind(), TNodeKind::Site) << Node->Text();

    // Opening stored sites.
    const std::string Stored = testsupport::MakeTempFolder("stored");
    fs::create_directories(Stored + "Siteloom");
    WriteFileText(Stored + "Siteloom/Siteloom.dat", "<site name=\"One\"></site>");
    Boxes.Shown.clear();
    Form->OpenSiteFolderFlow(testsupport::MakeTempFolder("nothing"));
    Form->OpenSiteFolderFlow(Stored);
    Form->OpenSiteFolderFlow(Stored);
    ASSERT_EQ(Boxes.Shown.size(), 3U);
    EXPECT_EQ(Boxes.Shown[0],
              "The site was either not found or could not be opened (this may mean the site was "
              "downloaded with V1.50 or earlier). Try the Site, Import menu item for this site.");
    // The menu items the texts send the user to are there.
    EXPECT_TRUE(HasMenuItem(*Form, "&Site", "&Import..."));
    EXPECT_TRUE(HasMenuItem(*Form, "&Site", "Open Site"));
    EXPECT_TRUE(HasMenuItem(*Form, "&Site", "Open Sites"));
    EXPECT_EQ(Boxes.Shown[1], "The Site \"One\" was added into the site tree at \"\\Sites\\\".");
    EXPECT_EQ(Boxes.Shown[2],
              "That site is already loaded in the site tree at \"\\Sites\\\" as \"One\".");
    EXPECT_TRUE(Contains(SitesFile(), "name=\"One\""));

    // Import: the folder's files are listed; "Index.HTM" is the root file,
    // and the site is saved at once.
    const std::string Copy = testsupport::MakeTempFolder("copy");
    WriteFileText(Copy + "a.gif", "GIF89a");
    WriteFileText(Copy + "Index.HTM", "<html><body><img src=\"a.gif\"></body></html>");
    Boxes.Shown.clear();
    Form->ImportSite();
    TSiteWizardForm* Import = Wizard(*Form);
    ASSERT_NE(Import, nullptr);
    Import->PageControl1->setCurrentWidget(Import->PageName);
    Import->URL->setText(QStringLiteral("http://imported.test/"));
    Import->Name->setText(QStringLiteral("Imported"));
    Import->Folder->setText(QString::fromStdString(Copy));
    Import->OK->click();
    // The progress window lists the folder's files and says what it did;
    // its Close ends the import.
    QPushButton* Close = nullptr;
    ASSERT_TRUE(RunEventLoopUntil([&] {
        const TReParse* Listing = Form->findChild<TReParse*>();
        Close = Listing != nullptr && !Listing->Busy() ? Listing->findChild<QPushButton*>("Cancel")
                                                       : nullptr;
        return Close != nullptr && Close->text() == "Close";
    }));
    Close->click();
    ASSERT_TRUE(RunEventLoopUntil([&] { return List.Count() == 2; }))
        << ::testing::PrintToString(Boxes.Shown);
    TSite* Imported = List.Sites(1);
    EXPECT_EQ(Imported->Name(), "Imported");
    EXPECT_TRUE(Imported->RootFile().ends_with("Index.HTM")) << Imported->RootFile();
    EXPECT_EQ(Imported->Action(), TSiteAction::Update);
    EXPECT_TRUE(Contains(SitesFile(), "name=\"Imported\""));
    // Not planned, not updated by itself; and the copy now carries its site.
    EXPECT_EQ(Imported->GetUpdWhen(), 0);
    EXPECT_EQ(Imported->SchWhen(), 1);
    EXPECT_TRUE(Contains(ReadFileText(Copy + "Siteloom/Siteloom.dat"), "name=\"Imported\""));

    // The imported site is the current one: its copy opens in the desktop.
    std::vector<std::string> Opened;
    platform::SetOpenUrlRunner([&](const std::string&, const std::vector<std::string>& Arguments) {
        Opened.push_back(Arguments.back());
        return true;
    });
    ASSERT_EQ(Form->CurrentSite(), Imported);
    Form->UpdateActions();
    Form->Action(QStringLiteral("acBrowse"))->trigger();
    Form->Action(QStringLiteral("acExplore"))->trigger();
    EXPECT_EQ(Opened, (std::vector<std::string>{Imported->RootFile(), Imported->Folder()}));

    // A new site to download at once starts; one for later is planned.
    testsupport::HttpTestServer Server;
    Server.Route("/", testsupport::HttpTestResponse::Text("<html>now</html>", "text/html"));
    for (const bool Now : {true, false}) {
        Form->AddSiteFlow(Root, Server.Url("/"), 0);
        New = Wizard(*Form);
        ASSERT_NE(New, nullptr);
        New->Name->setText(Now ? QStringLiteral("Now") : QStringLiteral("Later"));
        (Now ? New->SchedNow : New->SchedOnDay)->setChecked(true);
        // Tomorrow: a site planned for today at the default 23:00 is due at
        // once late in the evening.
        if (!Now)
            New->SchedDay->setCurrentIndex(1);
        New->OK->click();
        ASSERT_TRUE(RunEventLoopUntil([&] { return Form->OpenWizard() == nullptr; }));
        TSite* Added = List.Sites(List.Count() - 1);
        // A run of one small page may already be over here: what it copied
        // shows that it ran.
        const auto Copied = [Added] {
            return !Added->Running() && !Added->RootFile().empty() &&
                   std::filesystem::is_regular_file(Added->RootFile());
        };
        if (Now) {
            EXPECT_TRUE(RunEventLoopUntil(Copied)) << Added->RootFile();
        } else {
            EXPECT_FALSE(Added->Running());
            EXPECT_FALSE(Copied());
        }
    }
    EXPECT_TRUE(Form->FPlannedDownload);
}

// Importing a copy this program made keeps its list, and its addresses
// follow the server typed (the copy's server moved to another port); an
// import that fails says why and leaves no data folder behind.
TEST_F(MainFlows, ImportedCopiesFetchFromTheAddressTypedAndFailuresSayWhy) {
    auto Form = FreshForm("import");
    Form->HandleParameters({});
    QCoreApplication::processEvents();
    TSiteList& List = Form->SiteList();
    const auto Import = [&](const std::string& Folder) {
        Form->ImportSite();
        TSiteWizardForm* Wizard = MainFlows::Wizard(*Form);
        ASSERT_NE(Wizard, nullptr);
        Wizard->PageControl1->setCurrentWidget(Wizard->PageName);
        Wizard->URL->setText(QStringLiteral("http://127.0.0.1:2222/"));
        Wizard->Name->setText(QStringLiteral("Moved"));
        Wizard->Folder->setText(QString::fromStdString(Folder));
        Wizard->OK->click();
    };

    const std::string Copy = testsupport::MakeTempFolder("stored-copy");
    fs::create_directories(Copy + "Siteloom");
    WriteFileText(Copy + "index.html", "<a href=\"b.html\">b</a>");
    {
        TDiskFileList Files("", Copy);
        for (const char* Address : {"http://127.0.0.1:1111/", "http://127.0.0.1:1111/b.html",
                                    "http://other.test/c.png"}) {
            const std::string Name =
                std::string(Address).substr(std::string(Address).rfind('/') + 1);
            Files.AddFile(Address, "", Copy + (Name.empty() ? "index.html" : Name), 0, 0, 0, -1, "",
                          0);
        }
        Files.SaveToFile(Copy + "Siteloom/FileList.cfg");
    }
    Import(Copy);
    ASSERT_TRUE(RunEventLoopUntil([&] { return List.Count() == 1; }))
        << ::testing::PrintToString(Boxes.Shown);
    TDiskFileList Stored("", Copy);
    Stored.LoadFromFile(Copy + "Siteloom/FileList.cfg", nullptr);
    ASSERT_EQ(Stored.Count(), 3);
    EXPECT_EQ(Stored.GetItem(0)->URL(), "http://127.0.0.1:2222/");
    EXPECT_EQ(Stored.GetItem(1)->URL(), "http://127.0.0.1:2222/b.html");
    EXPECT_EQ(Stored.GetItem(2)->URL(), "http://other.test/c.png");
    EXPECT_EQ(List.Sites(0)->StartURL(), "http://127.0.0.1:2222/");
    EXPECT_EQ(List.Sites(0)->GetUpdWhen(), 0);

    // A folder whose one file the listing does not take (a part left by a
    // segmented download): the reason is shown, and the data folder the
    // import made is gone again.
    const std::string Odd = testsupport::MakeTempFolder("odd");
    WriteFileText(Odd + "page.html.temp.2", "part");
    Boxes.Shown.clear();
    Import(Odd);
    QPushButton* Close = nullptr;
    ASSERT_TRUE(RunEventLoopUntil([&] {
        const TReParse* Listing = Form->findChild<TReParse*>();
        Close = Listing != nullptr && !Listing->Busy() ? Listing->findChild<QPushButton*>("Cancel")
                                                       : nullptr;
        return (Close != nullptr && Close->text() == "Close") || !Boxes.Shown.empty();
    }));
    if (Close != nullptr && Boxes.Shown.empty())
        Close->click();
    ASSERT_TRUE(RunEventLoopUntil([&] { return !Boxes.Shown.empty(); }));
    EXPECT_EQ(Boxes.Shown.back(), "Error importing site.\n\nNo files in filelist");
    EXPECT_EQ(List.Count(), 1);
    EXPECT_FALSE(fs::exists(Odd + "Siteloom"));
}

// Sites of one host are told apart in the tree: it is first as wide as
// their whole names, and a site's tooltip gives its name, address and
// folder.
TEST_F(MainFlows, SitesOfOneHostCanBeToldApartInTheTree) {
    auto Form = FreshForm("tree");
    Form->resize(1000, 700);
    Form->HandleParameters({});
    QCoreApplication::processEvents();
    TSiteList& List = Form->SiteList();
    auto* View = Form->findChild<QTreeView*>(QStringLiteral("SiteTree"));
    ASSERT_NE(View, nullptr);
    const int Before = View->width();
    TSite* Last = nullptr;
    for (const char* Name : {"127.0.0.1:18181", "127.0.0.1:18181(2)", "127.0.0.1:18181(3)"}) {
        Last = List.AddSite();
        Last->SetName(Name);
        Last->SetStartURL("http://127.0.0.1:18181/");
        Last->SetFolder(DefaultRoot + Name + "/");
        List.AddSiteNode(List.SiteTree(), List.SiteTree().First(), Last);
    }
    const int Text = View->fontMetrics().horizontalAdvance(QStringLiteral("127.0.0.1:18181(3)"));
    ASSERT_TRUE(RunEventLoopUntil([&] { return View->width() > Before; }));
    EXPECT_GE(View->viewport()->width(), Text + View->indentation() + View->iconSize().width());
    auto* Model = static_cast<TSiteTreeModel*>(View->model());
    const QModelIndex Index = Model->IndexOf(TSiteList::FindSiteNode(List.SiteTree(), Last));
    EXPECT_EQ(Model->data(Index, Qt::ToolTipRole).toString().toStdString(),
              "127.0.0.1:18181(3)\nhttp://127.0.0.1:18181/\n" + DefaultRoot +
                  "127.0.0.1:18181(3)/");
    // A category has no tip.
    EXPECT_FALSE(Model->data(Model->IndexOf(List.SiteTree().First()), Qt::ToolTipRole).isValid());
}

// New site shows the pages of the login, the one-off time and the updates:
// a login tried against the server with "Test login" and a time set there
// reach the sites file, and the scheduler starts the site when it is due,
// sending the login.
TEST_F(MainFlows, ALoginAndAScheduleSetInTheWizardReachTheSiteAndTheScheduler) {
    testsupport::HttpTestServer Server;
    testsupport::HttpTestResponse Members = testsupport::HttpTestResponse::Text(
        "<html><body><h1>Members area</h1></body></html>", "text/html");
    Members.User = "ann";
    Members.Password = "pw 1";
    Server.Route("/members/index.html", Members);
    const TDateTime Morning = EncodeDateTime(2026, 3, 2, 10, 0, 0, 0);
    testsupport::FixedClock Clock(Morning);
    auto Form = FreshForm("login");
    // As on a fresh account: the folder for the copies is not there yet.
    DefaultRoot = testsupport::MakeTempFolder("fresh") + "Siteloom/";
    Form->HandleParameters({});
    QCoreApplication::processEvents();

    Form->Action(QStringLiteral("acAddSite"))->trigger();
    TSiteWizardForm* New = Wizard(*Form);
    ASSERT_NE(New, nullptr);
    QTabWidget* Pages = New->PageControl1;
    for (QWidget* Page : {New->PageAuthentication, New->PageSchedule, New->PageUpdating})
        EXPECT_TRUE(Pages->isTabVisible(Pages->indexOf(Page)))
            << Pages->tabText(Pages->indexOf(Page)).toStdString();
    New->URL->setText(QString::fromStdString(Server.Url("/members/index.html")));
    New->Name->setText(QStringLiteral("Members"));
    Pages->setCurrentWidget(New->PageAuthentication);
    ASSERT_EQ(Pages->currentWidget(), New->PageAuthentication);
    New->Authentication->click();
    New->AuthAuto->click();
    New->AuthUsername->setText(QStringLiteral("ann"));
    New->Authpassword->setText(QStringLiteral("pw 1"));

    // "Test login" runs the browser wizard on the server; its OK takes the
    // login that worked.
    QTimer Clicker;
    QObject::connect(&Clicker, &QTimer::timeout, [&] {
        for (QWidget* Window : QApplication::topLevelWidgets())
            if (auto* Browser = qobject_cast<TBrowserWizardForm*>(Window))
                if (Browser->isVisible() && Browser->Button1()->isVisible() &&
                    Browser->Button1()->text() == QStringLiteral("OK"))
                    Browser->Button1()->click();
    });
    Clicker.start(20);
    New->AuthTest->click();
    Clicker.stop();
    EXPECT_TRUE(New->ForceHTTPAuth->isChecked());
    bool LoginSent = false;
    for (const auto& Request : Server.Requests())
        LoginSent = LoginSent || Request.HasHeader("Authorization");
    EXPECT_TRUE(LoginSent);

    // Today at 11:00.
    Pages->setCurrentWidget(New->PageSchedule);
    ASSERT_EQ(Pages->currentWidget(), New->PageSchedule);
    New->SchedOnDay->click();
    New->SchedDay->setCurrentIndex(0);
    New->SchedTime->SetValue(11 * 60);
    New->OK->click();
    ASSERT_TRUE(RunEventLoopUntil([&] { return Form->OpenWizard() == nullptr; }));
    ASSERT_EQ(Form->SiteList().Count(), 1);
    TSite* Site = Form->SiteList().Sites(0);
    EXPECT_EQ(Site->Folder(), DefaultRoot + "Members/");
    const std::string Stored = SitesFile();
    for (const char* Part :
         {"username=\"ann\"", "login=\"yes\"", "authprompt=\"no\"", "httplogin=\"yes\"",
          "schwhen=\"2\"", "schday=\"0\"", "schtime=\"660\""})
        EXPECT_TRUE(Contains(Stored, Part)) << Part << " in " << Stored;
    EXPECT_FALSE(Contains(Stored, "pw 1"));
    // Planned, not started.
    EXPECT_FALSE(Site->Running());
    EXPECT_TRUE(Form->FPlannedDownload);

    // Not yet at 10:59; a tick after 11:00 starts it.
    const TDateTime Minute = 1.0 / (24 * 60);
    const auto Tick = [&] {
        QMetaObject::invokeMethod(Form->OneMinTimer(), "timeout", Qt::DirectConnection);
    };
    Clock.Set(Morning + 59 * Minute);
    Tick();
    EXPECT_FALSE(Site->Running());
    Server.ClearRequests();
    Clock.Set(Morning + 61 * Minute);
    Tick();
    EXPECT_TRUE(Site->Running());
    ASSERT_TRUE(RunEventLoopUntil([&] { return Form->Engine().GetSiteCount() == 0; }));
    EXPECT_TRUE(Contains(ReadFileText(Site->Folder() + "index.html"), "Members area"));
    bool Sent = false;
    for (const auto& Request : Server.Requests())
        Sent =
            Sent || (Request.Path == "/members/index.html" && Request.HasHeader("Authorization"));
    EXPECT_TRUE(Sent);
}

// The update groups editor opens from the Utilities menu; a group made
// there can be chosen for a site.
TEST_F(MainFlows, UpdateGroupsAreEditedFromTheMenu) {
    auto Form = FreshForm("groups");
    Form->HandleParameters({});
    QAction* Edit = Form->Action(QStringLiteral("acEditUpdates"));
    ASSERT_TRUE(Edit->isVisible());
    ASSERT_TRUE(Edit->isEnabled());
    QTimer::singleShot(0, [] {
        auto* Editor = qobject_cast<TEditSchedules*>(QApplication::activeModalWidget());
        ASSERT_NE(Editor, nullptr);
        Editor->NewClick();
        Editor->findChild<QLineEdit*>(QStringLiteral("Name"))->setText(QStringLiteral("Nightly"));
        Editor->accept();
    });
    Edit->trigger();
    Form->Action(QStringLiteral("acAddSite"))->trigger();
    TSiteWizardForm* New = Wizard(*Form);
    ASSERT_NE(New, nullptr);
    EXPECT_NE(New->ScheduleList->findText(QStringLiteral("Nightly")), -1);
    Boxes.Answers = {TMessageAnswer::Yes};
    New->reject();
    ASSERT_TRUE(RunEventLoopUntil([&] { return Form->OpenWizard() == nullptr; }));
}

// Without the desktop's opener, opening a folder, a page or the help says
// what could not be opened and why.
TEST_F(MainFlows, OpeningWithoutTheDesktopsOpenerSaysWhy) {
    testsupport::ScopedEnvironment Path("PATH", testsupport::MakeTempFolder("no-opener"));
    auto Form = FreshForm("noopener");
    const std::string Folder = SelectDownloadedCopy(*Form);
    const std::string Install = " was found: install xdg-utils";
    const struct {
        const char* Action;
        std::string Message;
    } Cases[] = {
        {"acExplore",
         "Could not open the folder \"" + Folder + "\". No program to open folders" + Install},
        {"acBrowse", "Could not open the page \"" + Folder +
                         "index.html\". No program to open web pages" + Install},
        {"acHelpContents", "Could not open the help page \"" + ProgramFolder +
                               "help/index.html\". No program to show the help" + Install},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Action);
        QAction* Act = Form->Action(QString::fromLatin1(Case.Action));
        ASSERT_TRUE(Act->isEnabled());
        Boxes.Shown.clear();
        Act->trigger();
        EXPECT_EQ(Boxes.Shown, std::vector<std::string>{Case.Message});
    }
}

// When the desktop's opener is there but fails, the window says what could
// not be opened and why; the opener is waited for whatever its end, and a
// success shows nothing.
TEST_F(MainFlows, FailingDesktopOpenerIsToldAndWaitedFor) {
    const std::string Bin = testsupport::MakeTempFolder("opener");
    const std::string PidFile = Bin + "pid";
    testsupport::ScopedEnvironment Path("PATH", Bin);
    auto Form = FreshForm("opener");
    const std::string Folder = SelectDownloadedCopy(*Form);
    const struct {
        const char* Action;
        int Exit;
        std::string Message;
    } Cases[] = {
        {"acExplore", 3,
         "Could not open the folder \"" + Folder +
             "\". The desktop has no program to open it (xdg-open exited 3)."},
        {"acBrowse", 4,
         "Could not open the page \"" + Folder +
             "index.html\". The program the desktop chose to open it failed (xdg-open exited "
             "4)."},
        {"acHelpContents", 2,
         "Could not open the help page \"" + ProgramFolder +
             "help/index.html\". The desktop did not find it (xdg-open exited 2)."},
        {"acExplore", 0, ""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Action + std::to_string(Case.Exit));
        WriteFileText(Bin + "xdg-open", "#!/bin/sh\necho $$ > '" + PidFile + "'\nexit " +
                                            std::to_string(Case.Exit) + "\n");
        fs::permissions(Bin + "xdg-open", fs::perms::owner_all);
        fs::remove(PidFile);
        Boxes.Shown.clear();
        Form->Action(QString::fromLatin1(Case.Action))->trigger();
        // The opener ran and is gone, not left a zombie.
        ASSERT_TRUE(RunEventLoopUntil([&] {
            const std::string Pid = ReadFileText(PidFile);
            return Pid.ends_with('\n') && !fs::exists("/proc/" + Pid.substr(0, Pid.size() - 1));
        }));
        if (Case.Exit != 0) {
            ASSERT_TRUE(RunEventLoopUntil([&] { return !Boxes.Shown.empty(); }));
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(Boxes.Shown, Case.Message.empty() ? std::vector<std::string>{}
                                                    : std::vector<std::string>{Case.Message});
    }
}

// A stored password the key cannot open is told once, in a box that does
// not block the load.
TEST_F(MainFlows, UnreadableSecretIsToldOnce) {
    TSiteList List;
    List.AddDefaultCategories();
    TSite* Site = List.AddSite();
    Site->SetName("Locked");
    Site->SetPassword("s3cret");
    List.AddSiteNode(List.SiteTree(), List.SiteTree().First(), Site);
    TSite* Second = List.AddSite();
    Second->SetName("Locked too");
    Second->SetPassword("other");
    List.AddSiteNode(List.SiteTree(), List.SiteTree().First(), Second);
    DataFolder = testsupport::MakeTempFolder("secret");
    List.SaveToFile(DataFolder + "Sites.dat");
    const std::string Key = platform::ProtectionKeyFileName();
    fs::rename(Key, Key + ".away");
    Boxes.Shown.clear();
    GlobalsFileName = DataFolder + "Globals.dat";
    auto Form = std::make_unique<TMainForm>(Boxes);
    EXPECT_TRUE(Boxes.Shown.empty());
    Form->HandleParameters({});
    EXPECT_TRUE(RunEventLoopUntil([&] { return !Boxes.Shown.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(Boxes.Shown, std::vector<std::string>{UnreadableSecretMessage});
    fs::rename(Key + ".away", Key);
}

} // namespace
