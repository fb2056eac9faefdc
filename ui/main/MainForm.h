#pragma once

#include "sites/SiteList.h"
#include "ui/main/ActionStates.h"
#include "ui/main/DesktopOpen.h"
#include "ui/main/TreeImages.h"

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QMenu;
class QMimeData;
class QSystemTrayIcon;
class TCommand;
class TCommandManager;
class TSiteWizardForm;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeView;
class QVBoxLayout;
class TActiveList;
class TCBListener;
class TConnect;
class TClientData;
class TConnecting;
class TContentArea;
class TInAppRSS;
class TPanelBack;
class TPausedSites;
class TQueued;
class TDLEngine;
class TFinishCountdown;
class TGrabberManager;
class TMessageBoxes;
class TMetaManager;
class TOptions;
class TScheduleList;
class TSecret;
class TSiteHistory;
class TSiteHistoryAdapter;
class TSiteListAdapter;
class TSiteTreeModel;
class TTimerComm;
class TV2Status;
class QTimer;
class TSite;

// The widths the window keeps in "AppData" of the options file: the
// columns of the site and file lists and the tree pages.
struct TMainSettings {
    int NameWidth = 112;
    int URLWIdth = 211;
    int FolderWidth = 0;
    int ActionWidth = 56;
    int LastUpdateWidth = 72;
    int FileNameWidth = 112;
    int FileAddresssWidth = 352;
    int FileFolderWidth = 0;
    int SiteTreeWidth = 150;
};

// The program's main window: the site tree and the tree of update groups on
// the left, the tool bar and the content area on the right. It owns the
// site list, the engine and the objects around them for the whole run.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // The window's help topic.
    static constexpr int HelpContext = 15;
    // The size the window was designed at.
    static constexpr QSize DesignSize{742, 846};
    // The size of a first start on a screen whose free area is Screen: two
    // thirds of it, at most the design size doubled.
    static QSize FirstStartSize(const QSize& Screen);

    // Boxes shows every message box of the window; it must outlive it.
    explicit TMainForm(TMessageBoxes& Boxes, QWidget* Parent = nullptr);
    ~TMainForm() override;

    // ---- what the other windows and flows use ----
    // The current node of the visible tree page; null on any other page.
    TSiteTreeNode* CurrentTreeNode() const;
    // The current node's site; null when the node is no site.
    TSite* CurrentSite() const;
    void UpdateActions();
    void LoadSettings();
    void SaveSettings();
    // Writes the sites file; false when that failed: a box says so, and
    // Answered runs once it is closed.
    bool SaveSiteList(std::function<void()> Answered = {});

    TSiteList& SiteList() { return *FSiteList; }
    TDLEngine& Engine() { return *FEngine; }
    const std::string& SitesFileName() const { return FSitesFile; }
    bool FirstRun() const { return FFirstRun; }
    const TMainSettings& Settings() const { return FSettings; }
    QAction* Action(const QString& Name) const;
    QTreeView* SiteTreeView() const { return FSiteTree; }
    QTreeView* GroupTreeView() const { return FGroupTree; }
    TSiteTreeModel* SiteTreeModel() const { return FSiteModel; }
    QTabWidget* TreePages() const { return FTreePages; }
    // The large download button of the tool bar.
    QToolButton* GoButton() const;
    // The area to the right of the trees under the tool bar, where the
    // content panel puts its pages.
    QWidget* ContentArea() const { return FContentArea; }
    TTreeImages& TreeImages() { return FTreeImages; }
    // The content panel; null until the window is first shown.
    TPanelBack* Panel() const { return FPanel.get(); }
    TContentArea* Content() const { return FContent; }
    TInAppRSS& News() const { return *FNews; }
    // The developer form (its "Show all buttons" counts in UpdateActions).
    TSecret& Secret();
    TCBListener& ClipboardListener();
    // The dial-up progress dialog, made with the window and reused.
    TConnecting& Connecting() const { return *FConnecting; }
    bool DisconnectWhenDone() const { return FDisconnectWhenDone; }
    void SetDisconnectWhenDone(bool Value);

    // ---- tree interaction ----
    // New category under the current node (the first node without one).
    void AddCategory(const std::string& Name);
    // The move of Source onto Target by drag and drop in Tree.
    void DropNode(TSiteTree& Tree, TSiteTreeNode* Source, TSiteTreeNode* Target);
    // A finished label edit: categories keep "\" out of their names, a
    // renamed site renames its group-tree node too.
    bool RenameNode(TSiteTreeNode* Node, const std::string& Text);
    // Selects Node in its tree view and makes it the current node.
    void SelectNode(TSiteTreeNode* Node);

    // ---- start-up, command line, deferred work, tray, closing and the
    // flows that add, edit, delete, open and import sites ----
    // Applies command-line parameters (the program's own, or a second
    // start's): every one is scanned; "-hidden" first keeps the window
    // hidden, "-forceclose" makes the next close end the program.
    void HandleParameters(const QStringList& Params);
    // Shows the window (from the tray, a second start, the parameters).
    void DoShowApp();
    // Another program asks this one to end: close for real and save.
    void ShutDownMessage();
    // Start-up has finished: deferred requests may now be carried out.
    void SetStarted();
    bool Started() const { return FStarted; }
    // A later close ends the program instead of hiding it in the tray.
    bool CloseReally() const { return FCloseReally; }
    void SetCloseReally(bool Value) { FCloseReally = Value; }
    // The requests carried out at the next turn of the event loop.
    void RequestClose();
    // Powers off, the lists saved first.
    void RequestShutDown();
    // What the program does on its own after planned downloads (hang up,
    // close, power off) waits this many seconds for a user who keeps it.
    static constexpr int FinishCountdownSeconds = 30;
    // The countdown before that, while it is on the screen.
    TFinishCountdown* FinishCountdown() const;
    // The tray icon; null when there is none.
    QSystemTrayIcon* TrayIcon() const { return FTrayIcon; }
    // Shows or hides the tray icon by the option and the desktop (after
    // the options changed).
    void UpdateTray();
    QMenu* TrayMenu() const { return FTrayMenu; }
    // Text copied to the clipboard: an address becomes a site offer.
    void ClipboardText(const std::string& Text);
    // An address dropped on the window, over Node of a tree (or none).
    // An address dropped on the window, over Node of the site tree (or none).
    void DropAddress(const std::string& Address, TSiteTreeNode* Node);
    // The flows: a new site (Mode 0 to 5, see the wizard), or one made by a
    // page command (then Mode is ignored). The wizard runs without blocking
    // the caller; the site joins the list only when it is confirmed.
    void AddSiteFlow(TSiteTreeNode* Category, const std::string& Address, int Mode,
                     const TCommand* Command = nullptr);
    void EditSite(TSite* Site);
    void DeleteNode(TSiteTreeNode* Node);
    // The delete dialog's answer for Site: its files, its entry, or both.
    void DeleteSiteParts(TSite* Site, bool DeleteEntry, bool DeleteFiles);
    // Starts Site now, plans it, or leaves it, by its when-to-run.
    void RunWhenToRun(TSite* Site, bool Automatic);
    void OpenSiteFolderFlow(const std::string& Folder);
    void OpenSitesFolderFlow(const std::string& Folder);
    void ImportSite();
    // The update groups editor on the program's groups.
    void EditUpdateGroups();
    // Answers the window's page commands.
    void CommandRequest(TCommandManager& Sender, TCommand& Command, bool& Handled,
                        std::string& Result);
    // The wizard of the add, edit or import flow while it is open.
    TSiteWizardForm* OpenWizard() const { return FWizardGuard ? FWizardForm : nullptr; }
    // The error of an event handler that nothing else caught.
    void ShowException(const std::string& Message);
    // ---- end of start-up, command line, tray, closing and site flows ----

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dragMoveEvent(QDragMoveEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    void changeEvent(QEvent* Event) override;

    // ==== Downloads, schedules and the status windows ====
    // (MainFormDownloads.cpp, MainFormEngineEvents.cpp, MainFormSchedule.cpp)
public:
    // Done gets whether the run started: at once, or once a question or a
    // dial it waited for has been answered.
    using TGoDone = std::function<void(bool Started)>;
    // The one road into the engine for a site: refuses read-only and running
    // sites, dials when needed, records the start and hands the site to the
    // engine and the active list. True when the run started at once; false
    // when it was refused or waits for a question or a dial (Done tells).
    bool DoGo(TSite* Site, bool Automatic, bool ParseOnly, TGoDone Done = {});
    // Starts every due site, one pass at a time, and keeps the autostart
    // entry in step with the schedules.
    void StartScheduledSites(bool Automatic);
    // Starts the one-minute timer and runs the first scheduled pass; called
    // once start-up has ended, whether the window is shown or not.
    void StartScheduling();
    bool Automatic() const { return FAutomatic; }
    void SetAutomatic(bool Value);
    // Hangs up a link that this program dialled or that automatic runs use.
    void Disconnect();
    // True while a scheduled pass waits for a question or a dial.
    bool SchedulePassWaiting() const { return FPassWaiting; }
    QTimer* OneMinTimer() const { return FOneMinTimer; }
    TV2Status& StatusWindow() const { return *FStatus; }
    TPausedSites& PausedSites() const { return *FPausedSites; }
    TQueued& Queued() const { return *FQueued; }
    TActiveList& ActiveList() const { return *FActiveList; }
    // Opens the paused-sites dialog.
    void ShowPausedSites();
    // The program closes: a pass waiting for its question ends as if the
    // answer were No.
    void EndWaitingPass();

    // Set when an add or edit flow ends with a site planned for later.
    bool FPlannedDownload = false;
    bool FTreeWidthChosen = false;
    // Requests of the unattended finish, carried out by the idle processing:
    // shut-down first, then close.
    bool FCloseRequest = false;
    bool FShutDownRequest = false;

private:
    void CreateDownloadParts();
    void ConnectDownloadActions();
    // Every showing: the engine, the callbacks and the status check mark.
    void ShowDownloadParts();
    void FirstShowDownloadParts();
    void GoNodes(TSiteTreeNode* Node);
    void GoAction();
    void SetNextAction(TSiteAction Action);
    void ResumePaused();
    // Quick pause of Site's run (nothing when it has none).
    void PauseSite(const TSite* Site);
    // The steps of DoGo after the dial.
    bool HandToEngine(TSite& Site, bool Automatic, bool ParseOnly);
    void DialForGo(int32_t RefNo, bool Automatic, bool ParseOnly, TGoDone Done);
    void GoDialled(int32_t RefNo, bool Automatic, bool ParseOnly, bool Ok, const TGoDone& Done);
    void SchedulePass(bool Automatic, TDateTime Limit, TDateTime Next);
    void EndSchedulePass(TDateTime Time, TDateTime Limit, TDateTime Next);
    void UnattendedFinish();
    // After the downloads of unattended runs (their parse goes on): the
    // link the program brought up goes down after a countdown.
    void HangUpAfterDownloads();
    // Whether Disconnect would hang up a link now.
    bool OwnLinkToHangUp();
    // The same, unless the user kept the link; never raises.
    bool OwnLinkToHangUpNow();
    // What the program does on its own after planned downloads.
    struct TFinishPlan {
        bool HangUp = false;
        bool Close = false;
        bool PowerOff = false;
    };
    void StartFinishCountdown(TFinishPlan Plan);
    // Whether a run still fetches (not only parses).
    bool RunsDownloading() const;
    // The unattended finish once the countdown has run out (or "Now").
    void FinishUnattendedNow(TFinishPlan Plan);
    void OneMinTimerTimer();
    void SiteDone(TDLEngine& Sender, TClientData& Run);
    void AllDownloadsDone(TDLEngine& Sender);
    void FileDone(TDLEngine& Sender);
    void CheckFileLimits();
    void ConnectionLost(TClientData& Sender, int& Answer);
    void Reconnect();
    void ReconnectFinished(int Result);
    void AutoLog(const std::string& Text);
    void ErrorLine(const std::string& Text);

    bool FAutomatic = false;
    bool FDialledByUs = false;
    TDateTime FDialTime = 0;
    QPointer<TFinishCountdown> FCountdown;
    TFinishPlan FCountdownPlan;
    // The user cancelled a hang-up: the link stays until the next run.
    bool FConnectionKept = false;
    TDateTime FLastCancelledConnection = 0;
    std::int64_t FFilesAtDialUp = 0;
    bool FReconnecting = false;
    bool FFileCheckQueued = false;
    bool FPassWaiting = false;
    // Changes when a waiting question no longer counts.
    std::uint64_t FGoQuestionToken = 0;
    TConnect* FConnect = nullptr;
    QTimer* FOneMinTimer = nullptr;
    TV2Status* FStatus = nullptr;
    TPausedSites* FPausedSites = nullptr;
    TQueued* FQueued = nullptr;
    // ==== end of downloads, schedules and the status windows ====

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateTrees();
    void CreateLayout();
    void LoadSitesFile();
    void CreateContentArea();
    void CreatePanel();
    // The site selected in the content panel's list of sites while that
    // list is shown; null otherwise.
    TSite* ListSite() const;
    void FirstShow();
    void ShowSitesFileBoxes();
    void TreeChanged(QTreeView* View);
    // Widens the tree to show whole names (never narrows it). A width the
    // user chose (by moving the splitter, or a width stored by an earlier
    // run) stays unless EvenIfChosen: a site added or renamed.
    void FitTreeToNames(bool EvenIfChosen = false);
    void TreeContextMenu(QTreeView* View, const QPoint& At);
    bool TreeKey(QTreeView* View, QKeyEvent* Key);
    void AddCategoryClick();
    void ShowAbout();
    void SetActionEnabled(const QString& Name, bool Enabled);
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    TActionInputs ActionInputs() const;
    QIcon NodeIcon(const TSiteTree& Tree, const TSiteTreeNode* Node, bool GroupTree);

    // ---- start-up, command line, deferred work, tray, closing, site flows ----
    void ArmIdle();
    void IdleHandler();
    void PowerOffNow();
    void CreateTray();
    bool TrayInUse() const;
    void ConnectSiteFlows();
    void CreateSupportItem(QMenu* Help);
    void ExitClick(bool FromTray);
    void ClipboardChanged();
    TSiteTreeNode* NodeAtDrop(const QPoint& At) const;
    // The wizard set up for a flow, with its categories and Category chosen.
    TSiteWizardForm* MakeWizard(const TSiteTreeNode* Category, const TSite* Site);
    // The flow's wizard is done with: it goes at the next turn of the loop.
    void DropWizard(TSiteWizardForm* Wizard);
    // Puts a confirmed new site into the list and the trees.
    TSite* FinishAddSite(std::unique_ptr<TSite> Site, const std::string& CategoryPath,
                         const std::string& ReturnedPath);
    void FinishImport(const std::shared_ptr<std::unique_ptr<TSite>>& Site,
                      const std::string& ReturnedPath, bool FromFolder, bool MadeData = false);
    void SaveAll();
    void BrowseSite();
    // Opens a site's file or folder with the desktop's opener; a failure
    // says what could not be opened and why.
    void OpenInDesktop(TOpenKind Kind, const std::string& Path);
    void ExploreSite();
    void WhatsNewSite();
    // The site's report page in the browser pane.
    void ViewReportSite();
    void ReParseSite(bool Repair);
    void OpenSiteClick();
    void OpenSitesClick();
    void TellUnreadableSecret();
    bool FSecretTold = false;
    // A folder chosen by the user, starting at the download folder.
    void ChooseFolder(std::function<void(const std::string&)> Chosen);
    // Shows the delete dialog for Site and carries out its answer.
    void AskDeleteSite(TSite* Site);
    bool FStarted = false;
    bool FCloseReally = false;
    // "-forceclose" was given: Exit of the main menu no longer clears it.
    bool FForceClose = false;
    bool FIdleArmed = false;
    bool FClipboardAsking = false;
    // A close nobody is there to answer (automatic, log-out, signal,
    // another program's request); and the one question before closing.
    bool FUnattendedClose = false;
    bool FCloseConfirmed = false;
    bool FClosingAsked = false;
    std::string FDroppedURL;
    // The category path of the node the address was dropped on.
    std::string FDropPath;
    std::string FClipboardURL;
    QSystemTrayIcon* FTrayIcon = nullptr;
    QMenu* FTrayMenu = nullptr;
    QPointer<QDialog> FWizardGuard;
    TSiteWizardForm* FWizardForm = nullptr;
    // ---- end ----

    TMessageBoxes& FBoxes;
    std::string FSitesFile;
    std::string FBackupFile;
    std::string FProgramFolder;
    bool FFirstRun = false;
    bool FShownOnce = false;
    bool FFirstIdle = true;
    bool FDisconnectWhenDone = false;
    bool FDestroying = false;
    // A selection that the content panel does not follow.
    bool FQuietSelection = false;
    // The close was accepted and the final save done.
    bool FFinalSaved = false;
    TMainSettings FSettings;
    std::optional<TSitesFileLoad> FSitesLoad;

    std::unique_ptr<TDLEngine> FEngine;
    std::unique_ptr<TTimerComm> FTimerComm;
    std::unique_ptr<TScheduleList> FSchedules;
    std::unique_ptr<TSiteList> FSiteList;
    std::unique_ptr<TSiteListAdapter> FSiteAdapter;
    std::unique_ptr<TSiteHistory> FHistory;
    std::unique_ptr<TSiteHistoryAdapter> FHistoryAdapter;
    std::unique_ptr<TActiveList> FActiveList;
    std::unique_ptr<TMetaManager> FMetaManager;
    std::unique_ptr<TInAppRSS> FNews;
    std::unique_ptr<TPanelBack> FPanel;
    TContentArea* FContent = nullptr;

    TTreeImages FTreeImages;
    QTabWidget* FTreePages = nullptr;
    QTreeView* FSiteTree = nullptr;
    QTreeView* FGroupTree = nullptr;
    TSiteTreeModel* FSiteModel = nullptr;
    TSiteTreeModel* FGroupModel = nullptr;
    QSplitter* FSplitter = nullptr;
    QToolBar* FToolBar = nullptr;
    QWidget* FContentArea = nullptr;
    std::map<QString, QAction*> FActions;
    QMenu* FPopupMenu1 = nullptr;
    QMenu* FSiteTreeMenu = nullptr;
    QMenu* FGroupTreeMenu = nullptr;
    TConnecting* FConnecting = nullptr;
    QPointer<TSecret> FSecret;
    QPointer<TCBListener> FClipboardListener;

    // ---- options dialog (ui/main/MainFormOptions.cpp) ----
public:
    // acOptions: the options dialog; then, confirmed or not, the options
    // file is saved and the options are handed to the engine, the clipboard
    // listener, the content panel, the tray and the autostart entry.
    void OptionsExecute();
    // The options dialog, made on first use.
    TOptions& Options();
    // The connection, proxy, SOCKS and agent options, into the engine.
    void ApplyEngineOptions();

private:
    QPointer<TOptions> FOptions;
    // ---- end of the options dialog ----
};
