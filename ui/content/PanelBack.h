#pragma once

#include "foundation/CmdMgr.h"
#include "foundation/TagModel.h"
#include "ui/browser/Browser.h"
#include "ui/controls/Controls2.h"
#include "ui/controls/UltimateGrid.h"

#include <QAction>
#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TDiskFileList;
class TMessageBoxes;
class TMetaManager;
class TSite;
class TSiteHistory;
class TSiteList;
class TSiteTreeNode;

// The pages of the content area, by the tab that shows them.
enum TPanelPage {
    ppBrowser = 0,
    ppInfo = 1,
    ppFiles = 2,
    ppWhatsNew = 3,
    ppErrors = 4,
    ppLinks = 5,
    ppSites = 6,
    ppWelcome = 7,
    ppSpecial = 8,
    ppNone = 9,
};

// The items of the two file-type combos, in their order.
enum TFileTypeFilter {
    ftAll = 0,
    ftText = 1,
    ftGraphics = 2,
    ftMultimedia = 3,
    ftOther = 4,
    ftTextAndGraphics = 5,
    ftStartPages = 6,
};

// Whether a row of that Mime type (and RootFile flag of its record) stays
// visible under Filter; the prefixes are compared ignoring ASCII case.
bool FileTypeFilterKeeps(int Filter, std::string_view MimeType, bool RootFile);

// How Next site and Previous site walk.
enum TNavigationType {
    ntNone = 0,
    ntSiteHistory = 1,
    ntSiteTree = 2,
    ntScheduleTree = 3,
    ntSitesList = 4,
};

// Drives the right-hand content area of the main window: the selected site's
// files, new files and errors in list grids, its stored pages in a browser,
// the sites of a category, the status page of a running site, and the
// program's own command pages, whose app:// links become commands. It owns
// no widget of the area: the window hands over its tabs, grids, combos and
// actions, one setter each, and the panel fills and switches them.
class TPanelBack : public QObject {
    Q_OBJECT

public:
    // Registers the page commands "viewsite" and "showwelcomepage" with
    // Manager, which must outlive the panel.
    explicit TPanelBack(TCommandManager& Manager = CommandManager());
    ~TPanelBack() override;

    // ---- what the window hands over ----
    void SetNewPages(QTabWidget* Value);
    void SetNewBrowser(QWidget* Value) { FNewBrowser = Value; }
    // The part of the browser tab that the main browser fills (the whole tab
    // when not set; the tab also holds the address box and status bar).
    void SetNewBrowserView(QWidget* Value) { FNewBrowserView = Value; }
    void SetNewInfo(QWidget* Value) { FNewInfo = Value; }
    void SetNewFiles(QWidget* Value) { FNewFiles = Value; }
    void SetNewWhatsNew(QWidget* Value) { FNewWhatsNew = Value; }
    void SetNewErrors(QWidget* Value) { FNewErrors = Value; }
    void SetNewLinks(QWidget* Value) { FNewLinks = Value; }
    void SetNewSites(QWidget* Value) { FNewSites = Value; }
    void SetNewWelcome(QWidget* Value) { FNewWelcome = Value; }
    // Creates the status browser on the tab and hides the tab.
    void SetNewSpecial(QWidget* Value);
    void SetNewFilesGrid(TUltimateGrid* Value);
    void SetWhatsNewGrid(TUltimateGrid* Value);
    void SetErrorsGrid(TUltimateGrid* Value);
    void SetNewSitesGrid(TUltimateGrid* Value);
    void SetNewFilesFileTypes(QComboBox* Value);
    void SetWhatsNewFileTypes(QComboBox* Value);
    void SetNewLocation(TReturnComboBox* Value);
    void SetNewBrowseStatusBar(QStatusBar* Value) { FNewBrowseStatusBar = Value; }
    void SetacBack(QAction* Value);
    void SetacFwd(QAction* Value);
    void SetacStop(QAction* Value) { FacStop = Value; }
    void SetacRefresh(QAction* Value);
    void SetacHome(QAction* Value);
    void SetacPrint(QAction* Value) { FacPrint = Value; }
    void SetacListNext(QAction* Value);
    void SetacListPrev(QAction* Value);
    void SetacNextSite(QAction* Value);
    void SetacPrevSite(QAction* Value);
    // Not owned; each must outlive the panel.
    void SetSiteList(TSiteList* Value) { FSiteList = Value; }
    void SetSiteHistory(TSiteHistory* Value) { FSiteHistory = Value; }
    void SetMetaManager(TMetaManager* Value) { FMetaManager = Value; }
    // Where the panel's message boxes go (boxes on the screen until set).
    void SetMessageBoxes(TMessageBoxes* Value);
    // Makes the browsers' controls (the web engine's when empty); set before
    // the first browser is made.
    TBrowserControlFactory BrowserFactory;

    // ---- events of the window ----
    std::function<void(TPanelBack* Sender)> OnPageShown;
    std::function<void(TPanelBack* Sender, TSite* Site)> OnViewSite;
    std::function<void(TPanelBack* Sender, TSiteTreeNode*& Node)> OnGetSelectedNode;
    // Next or Previous site moved to another node of the window's tree; the
    // window selects it there.
    std::function<void(TPanelBack* Sender, TSiteTreeNode* Node)> OnSelectNode;

    // ---- operations ----
    void ShowNode(TSiteTreeNode* Node, bool Activate, bool FromEnd, int NavigationType);
    void ShowSite(TSite* Site, bool Activate, bool FromEnd, int NavigationType);
    void SetActiveSite(TSite* Site);
    void SiteDone(TSite* Site, bool ShowIt);
    void SiteRemoved(TSite* Site);
    void ShowWelcome();
    void ShowCommandPage(const std::string& Name, const TTag* Attributes);
    void BuildCommandPage(const std::string& Name, const TTag* Attributes);
    int CurrentPage() const;
    TSite* SelectedListSite() const;
    void OpenSelectedFile();
    // Shows File, a page on the disk, in the browser pane.
    void ShowPageInBrowser(const std::string& File);
    void UpdateActions();
    void Realign();
    void SetNavigateBrowserOnly(bool Value);
    bool ShowSiteFiles(TSite* Site, int Filter, bool FromEnd);
    void ShowPage(int Page);
    void NextSite(bool Previous);
    void ListNext(bool Previous);
    bool HaveNextSite() const;
    bool HavePrevSite() const;
    // The filter of a combo changed: marks the rows of its grid.
    void FilterChanged(QComboBox* Combo);
    // The page command handler of "viewsite" and "showwelcomepage".
    void CommandRequest(TCommandManager& Sender, TCommand& Command, bool& Handled,
                        std::string& Result);
    void ViewSite(const TCommand& Command);
    void ShowWelcomePage(const TCommand& Command);
    // The command browser's before-navigation check.
    void CommandHook(TBeforeNavigate2Args& Args);

    // The browsers; null until made.
    TBrowser* MainBrowser() const { return FMainBrowser.data(); }
    TBrowser* CommandBrowser() const { return FCommandBrowser.data(); }
    TBrowser* StatusBrowser() const { return FStatusBrowser.data(); }
    // Fills the three site grids from FileList; the end of its load calls it.
    void FillGrids();
    // The file list is still being read.
    bool FileListLoading() const { return FLoading; }

    // ---- state ----
    TSite* CurrentSite = nullptr;
    std::unique_ptr<TDiskFileList> FileList;
    int RootIndex = -1;
    int NavigationType = ntNone;
    TSiteTreeNode* ListedNode = nullptr;
    int LastFileGrid = ppNone;
    bool BrowserAvailable = false;
    bool Updating = false;
    bool SkipNextLeave = false;
    bool BrowserOnly = false;
    std::string PageName;
    TTag PageAttributes;
    bool OwnNavigationPending = false;

private:
    // Content (PanelBack.cpp).
    void LeaveView();
    void ActivatePage(QWidget* Tab);
    void SetTabVisible(QWidget* Tab, bool Visible);
    bool TabVisible(QWidget* Tab) const;
    void MakeMainBrowser();
    void NavigateTo(const std::string& Address, bool SetHome);
    void ShowBrowseNode(TSiteTreeNode* Node);
    void ShowSitesList(TSiteTreeNode* Node, int LeftCol, int SelectedRow, bool Descending,
                       int SortCol, int TopRow);
    void FillSitesGrid(const std::vector<TSite*>& Sites);
    void ShowSpecialPage(const std::string& File, const std::string& Caption);
    void ShowActivePage();
    bool OnActivePage() const;
    void NavStateChanged();
    void BrowserHome();
    void BrowserRefresh();
    QWidget* TabOf(int Page) const;
    bool BrowserShowsPages() const;

    // Grids and files (PanelBackFiles.cpp).
    void SetupGrid(TUltimateGrid* Grid, int Kind);
    void SetupCombo(QComboBox* Combo);
    void FileListLoaded();
    void MarkVisibleRows(TUltimateGrid* Grid, int Filter);
    TUltimateGrid* GridOfPage(int Page) const;
    void HotLink(TUltimateGrid* Grid, int ACol, int ARow);
    // Runs Open, which sends the browser to a page, as a step away from
    // the view, and brings the browser pane forward when it shows pages.
    void ShowOpenedInBrowser(const std::function<void()>& Open);
    void OpenStoredRow(TUltimateGrid* Grid, int Row);
    void OpenRootFile(int Index);
    int NextRootIndex(int From, bool Previous) const;

    // Walking (PanelBackWalk.cpp).
    TSite* SiteAfter(bool Previous, int* Row, TSiteTreeNode** Node) const;

    TCommandManager& FManager;
    QPointer<QTabWidget> FNewPages;
    QPointer<QWidget> FNewBrowser, FNewBrowserView, FNewInfo, FNewFiles, FNewWhatsNew, FNewErrors,
        FNewLinks, FNewSites, FNewWelcome, FNewSpecial;
    QPointer<TUltimateGrid> FNewFilesGrid, FWhatsNewGrid, FErrorsGrid, FNewSitesGrid;
    QPointer<QComboBox> FNewFilesFileTypes, FWhatsNewFileTypes;
    QPointer<TReturnComboBox> FNewLocation;
    QPointer<QStatusBar> FNewBrowseStatusBar;
    QPointer<QAction> FacBack, FacFwd, FacStop, FacRefresh, FacHome, FacPrint, FacListNext,
        FacListPrev, FacNextSite, FacPrevSite;
    TSiteList* FSiteList = nullptr;
    TSiteHistory* FSiteHistory = nullptr;
    TMetaManager* FMetaManager = nullptr;
    std::unique_ptr<TMessageBoxes> FOwnMessages;
    TMessageBoxes* FMessages = nullptr;
    // Children of their tabs, which may go first when the window closes;
    // the panel frees those still there.
    QPointer<TBrowser> FMainBrowser;
    QPointer<TBrowser> FCommandBrowser;
    QPointer<TBrowser> FStatusBrowser;
    bool FLoading = false;
    // A MultiPages site waits for its list to open a root page.
    bool FRootPending = false;
    bool FRootFromEnd = false;
};
