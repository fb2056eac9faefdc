/*
 * Builds the main window, completes it when it is first shown and takes it apart again. The
 * constructor creates the lists, the engine, the trees and the adapters between them; the content
 * panel and the page manager wait for FirstShow, which showEvent runs once. Many of these objects
 * hold references to others, so creation follows their dependencies and the destructor releases
 * dependents first. Messages that arise during start-up are queued on the event loop instead of
 * interrupting it.
 */
#include "ui/main/MainForm.h"

#include "engine/DLEngine.h"
#include "engine/GrabberCommands.h"
#include "engine/InAppRSS.h"
#include "engine/MainSupport.h"
#include "engine/MetaManager.h"
#include "engine/SiteAdapters.h"
#include "engine/TnwTimerComm.h"
#include "foundation/CmdMgr.h"
#include "foundation/DataStreamer.h"
#include "foundation/GlobalLocations.h"
#include "foundation/GlobalOptions.h"
#include "foundation/Logging.h"
#include "foundation/ScramblePassword.h"
#include "sites/ScheduleList.h"
#include "sites/SiteHistory.h"
#include "ui/content/ContentArea.h"
#include "ui/content/PanelBack.h"
#include "ui/controls/HelpTopic.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/controls/SiteTreeModel.h"
#include "ui/dialogs/CBListener.h"
#include "ui/dialogs/Connecting.h"
#include "ui/dialogs/ReparseDialog.h"
#include "ui/dialogs/Secret.h"
#include "ui/dialogs/V2Status.h"
#include "ui/main/HelpPages.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <filesystem>

TMainForm::TMainForm(TMessageBoxes& Boxes, QWidget* Parent) : QMainWindow(Parent), FBoxes(Boxes) {
    setObjectName(QStringLiteral("MainForm"));
    // A first start fits the window to the screen; later starts take the
    // size the user left it at (LoadSettings).
    if (const QScreen* Screen = QGuiApplication::primaryScreen()) {
        const QRect Free = Screen->availableGeometry();
        resize(FirstStartSize(Free.size()));
        // Half the window's own size is subtracted from the centre point, because move() places
        // the top left corner.
        move(Free.center() - QPoint(width() / 2, height() / 2));
    } else {
        resize(DesignSize);
    }
    FShownOnce = false;
    FFirstIdle = true;

    // A stored password that cannot be decrypted is told once, without
    // blocking whatever was reading it (the sites file, the options).
    SetUnreadableSecretHandler(
        [this] { QTimer::singleShot(0, this, &TMainForm::TellUnreadableSecret); });
    // Covers a password that was found unreadable before the handler above was installed.
    if (UnreadableSecretTold())
        QTimer::singleShot(0, this, &TMainForm::TellUnreadableSecret);

    FEngine = std::make_unique<TDLEngine>();
    ApplyEngineOptions();

    FTimerComm = std::make_unique<TTimerComm>();
    FProgramFolder = ::ProgramFolder;
    // The help callback can run late, after an opener has failed, so it holds a QPointer and does
    // nothing once the window is gone.
    InstallHelpPages(FProgramFolder, [Form = QPointer<TMainForm>(this)](const std::string& Text) {
        if (Form)
            Form->FBoxes.Show({TMessageKind::Error, Text}, {});
    });
    // F1 shows the window's own topic.
    auto* Help = new QShortcut(QKeySequence::HelpContents, this);
    connect(Help, &QShortcut::activated, this, [] { ShowHelpTopic(HelpContext); });
    FDisconnectWhenDone = false;
    FConnecting = new TConnecting(FBoxes, this);

    // Actions come before anything that looks one up by name, such as the line below.
    CreateActions();
    Action(QStringLiteral("acMultiAdd"))->setVisible(false);

    FSchedules = std::make_unique<TScheduleList>();
    DataStreamer().Load();
    FSiteList = std::make_unique<TSiteList>();
    // The list knows the schedules before LoadSitesFile fills it, and FSchedules must outlive the
    // list.
    FSiteList->SetSchedules(FSchedules.get());
    CreateContentArea();
    CreateTrees();
    CreateToolBar();
    CreateMenus();
    CreateLayout();
    LoadSitesFile();

    // The history and the adapters refer to the objects they are built on, so this order matters:
    // the list is loaded first, and the active list comes after the adapter it works through.
    FHistory = std::make_unique<TSiteHistory>(::DataFolder + "history.dat", 50, *FSiteList);
    FHistoryAdapter = std::make_unique<TSiteHistoryAdapter>(*FHistory);
    FSiteAdapter = std::make_unique<TSiteListAdapter>(*FSiteList);
    FActiveList = std::make_unique<TActiveList>(*FSiteAdapter);
    Action(QStringLiteral("acReParse"))->setVisible(true);
    CreateDownloadParts();

    // Entries of sites that are gone leave the list in memory only; the
    // file keeps them until the list is next written.
    for (int I = FActiveList->Count() - 1; I >= 0; --I) {
        // Walking from the last entry down keeps the remaining indexes valid when one is deleted.
        const int32_t RefNo = FActiveList->Items(I);
        if (FSiteList->FindByRefNo(RefNo) == nullptr) {
            GetLog().Add("Active site can't be found: " + std::to_string(RefNo));
            FActiveList->Delete(I);
        }
    }

    GrabberManager();
    // The program's news, made here until the start-up makes it.
    FNews = std::make_unique<TInAppRSS>();
    CommandManager().OnShowMessage = [this](const std::string& Text) {
        FBoxes.Show({TMessageKind::Plain, Text}, {});
    };
    CreateTray();
    setAcceptDrops(true);
    ConnectSiteFlows();
}

QSize TMainForm::FirstStartSize(const QSize& Screen) {
    // A free area of 1920 x 1080 gives 1280 x 720. One of 3840 x 2160 gives 2560 x 1440, which the
    // limit of 1484 x 1692 cuts to 1484 x 1440.
    return QSize(Screen.width() * 2 / 3, Screen.height() * 2 / 3).boundedTo(DesignSize * 2);
}

TMainForm::~TMainForm() {
    FDestroying = true;
    GetLog().Add("Starting FormDestroy");
    // Re-processing works on a site of the list: it ends before anything
    // it uses goes.
    TReParse::StopAllIn(*this);
    EndWaitingPass();
    // The timer stops before the lists and the engine that its scheduled passes work with are
    // released.
    FOneMinTimer->stop();
    FStatus->SetEngine(nullptr);
    // These global hooks reach into this window, so they are cleared while it is still whole; a
    // later call would use a destroyed object.
    CommandManager().OnShowMessage = nullptr;
    SetUnreadableSecretHandler({});
    CommandManager().RemoveHandler(TCommandRequestEvent::Of<&TMainForm::CommandRequest>(this));
    SetHelpHandler({});
    // Only a link this program brought up is taken down.
    if (FDisconnectWhenDone)
        FConnecting->HangUp();
    // The views go before the trees they show.
    FSiteTree->setModel(nullptr);
    FGroupTree->setModel(nullptr);
    delete FSiteModel;
    delete FGroupModel;
    FSiteModel = FGroupModel = nullptr;
    // Users go before what they use: the panel before the page manager, that before the history
    // adapter, the adapter before the history. The site list goes only after the history, the
    // active list and the site adapter, and the schedules go last because the list points to them.
    FPanel.reset();
    FNews.reset();
    FMetaManager.reset();
    FHistoryAdapter.reset();
    FHistory.reset();
    FEngine.reset();
    FActiveList.reset();
    FSiteAdapter.reset();
    FTimerComm.reset();
    FSiteList.reset();
    FSchedules.reset();
    GetLog().Add("Ending FormDestroy");
}

void TMainForm::LoadSitesFile() {
    FSitesFile = ::DataFolder + "Sites.dat";
    FBackupFile = ::DataFolder + "Sites.bak";
    // The outcome is only stored here; ShowSitesFileBoxes reports it once the window is shown.
    FSitesLoad = FSiteList->LoadWithBackup(FSitesFile, FBackupFile);
    TSiteTree& Tree = FSiteList->SiteTree();
    if (Tree.Count() > 0)
        Tree.SetExpanded(Tree.First(), true);
    // An empty tree, whether from a new installation or a failed load, is first filled from site
    // folders under the default root. Only when none are opened there do the default categories
    // appear and the run count as the first.
    if (Tree.Count() == 0) {
        if (FSiteList->OpenSitesInFolder(::DefaultRoot) == 0) {
            FSiteList->AddDefaultCategories();
            FFirstRun = true;
        }
    }
}

void TMainForm::ShowSitesFileBoxes() {
    if (!FSitesLoad)
        return;
    const TSitesFileLoad Load = *FSitesLoad;
    // The stored result is cleared before a box opens, so a repeated call shows nothing; the copy
    // supplies the tests below.
    FSitesLoad.reset();
    if (Load.SitesFileFailed)
        FBoxes.Show(
            {TMessageKind::Plain, "Unable to read site file - attemping to read backup file "}, {});
    if (Load.BackupFailed)
        FBoxes.Show(
            {TMessageKind::Error, "Error reading backup sites file.  Some data may have been lost"},
            {});
}

void TMainForm::showEvent(QShowEvent* Event) {
    QMainWindow::showEvent(Event);
    // FirstShow creates the panel, so it comes before the updates that follow each showing.
    if (!FShownOnce)
        FirstShow();
    UpdateActions();
    ShowDownloadParts();
}

void TMainForm::FirstShow() {
    CommandManager().AddHandler(TCommandRequestEvent::Of<&TMainForm::CommandRequest>(this));
    FTreePages->setCurrentIndex(0);
    FTreePages->setTabVisible(1, false);
    for (const char* Name : {"acAddFormFilling", "acAddCopySite", "acMultiAdd", "acAddAdvanced",
                             "acAddMultiPages", "acBrowse", "acExplore", "acWhatsNew"})
        Action(QString::fromLatin1(Name))->setVisible(false);
    CreatePanel();
    Action(QStringLiteral("acAddSite"))->setIconText(QStringLiteral("New site"));
    Action(QStringLiteral("acPreferences"))->setIconText(QStringLiteral("Properties"));

    FMetaManager = std::make_unique<TMetaManager>();
    FMetaManager->SetTemplateDir(FProgramFolder + "html/");
    FMetaManager->SetOutputFile(::DataFolder + "html/welcome.html");
    // The page manager borrows the adapter made in the constructor, and the panel then borrows the
    // page manager. Neither takes ownership.
    FMetaManager->SetHistory(FHistoryAdapter.get());
    FPanel->SetMetaManager(FMetaManager.get());

    LoadSettings();
    ClipboardListener().SetActive(::Clipboard);

    FShownOnce = true;
    // With an empty tree there is no node to select, and the window starts without a current one.
    if (TSiteTreeNode* First = FSiteList->SiteTree().First()) {
        FSiteList->SiteTree().SetExpanded(First, true);
        FSiteTree->expand(FSiteModel->IndexOf(First));
        // The first node becomes current without taking the content area
        // from the start page.
        FQuietSelection = true;
        SelectNode(First);
        FQuietSelection = false;
    }
    FirstShowDownloadParts();
    FPanel->ShowWelcome();
    if (!::UseDialup)
        FNews->CheckRefresh();
    setWindowTitle(QStringLiteral("Quillfen Version ") + QString::fromStdString(::ProgramVersion));
    // The boxes about the sites file wait until the window is on the screen.
    QTimer::singleShot(0, this, &TMainForm::ShowSitesFileBoxes);
}

void TMainForm::TellUnreadableSecret() {
    if (FSecretTold)
        return;
    // The handler and the check in the constructor can both queue this call. Setting the flag
    // before the box opens lets only one through.
    FSecretTold = true;
    FBoxes.Show({TMessageKind::Warning, UnreadableSecretMessage}, {});
}

void TMainForm::SetDisconnectWhenDone(bool Value) {
    // The actions are refreshed at once, so those that depend on this setting do not show the old
    // state.
    FDisconnectWhenDone = Value;
    UpdateActions();
}

TSecret& TMainForm::Secret() {
    // Made on first use and owned by the window as its parent. FSecret is a QPointer, so it turns
    // null if the form is deleted, and the next call makes and connects a new one.
    if (!FSecret) {
        FSecret = new TSecret(this);
        connect(FSecret, &TSecret::ShowAllChanged, this, &TMainForm::UpdateActions);
    }
    return *FSecret;
}

TCBListener& TMainForm::ClipboardListener() {
    // Created on demand like the developer form; FirstShow normally makes the first call when it
    // applies the clipboard option.
    if (!FClipboardListener)
        FClipboardListener = new TCBListener(this);
    return *FClipboardListener;
}
