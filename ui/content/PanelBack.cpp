/*
 * Drives the tabs of the content area: a site, tree node or command comes in, and the matching
 * tabs are shown, filled and brought forward. CurrentPage works out the view from the tab in
 * front, so LeaveView has to run before a switch, while the old tab is still current. Updating
 * marks switches the panel makes itself and turns LeaveView into a no-op, while SkipNextLeave does
 * the same for one browser navigation. CurrentSite, ListedNode and NavigationType carry the state
 * from one showing to the next. The tabs and controls must be handed over before anything is
 * shown; an unset one is skipped.
 */
#include "ui/content/PanelBack.h"

#include "foundation/GlobalLocations.h"
#include "foundation/GlobalOptions.h"
#include "sites/CopyPath.h"
#include "sites/DiskFileList.h"
#include "sites/Site.h"
#include "sites/SiteListTree.h"
#include "ui/controls/Controls2.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/controls/UltimateGrid.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>

namespace {

// Doubles as a marker: OnActivePage recognises the status page by this tab text, so the caption
// set and the caption tested must stay the same.
constexpr const char* ActiveCaption = "Active";

// Joined without a separator, so ProgramFolder has to end with one.
std::string ActivePageFile() {
    return ProgramFolder + "html/active.html";
}

} // namespace

// FMessages points at the panel's own boxes from the start, so it is never null. The handler
// registered here is bound to this object and has to be removed in the destructor.
TPanelBack::TPanelBack(TCommandManager& Manager) : FManager(Manager) {
    FOwnMessages = std::make_unique<TScreenMessageBoxes>();
    FMessages = FOwnMessages.get();
    BrowserOnly = NavigateBrowserOnly;
    FManager.AddHandler(TCommandRequestEvent::Of<&TPanelBack::CommandRequest>(this));
}

TPanelBack::~TPanelBack() {
    FManager.RemoveHandler(TCommandRequestEvent::Of<&TPanelBack::CommandRequest>(this));
    // A load still under way is stopped and its completion dropped.
    FileList.reset();
    // The browsers are children of their tabs. If a tab was destroyed first, its QPointer is
    // already null and the delete does nothing; otherwise the browser is freed here, once.
    delete FStatusBrowser.data();
    delete FCommandBrowser.data();
    delete FMainBrowser.data();
}

// Null brings back the panel's own boxes. A main browser that already exists keeps the boxes it
// was given when made, so call this before the first page is shown.
void TPanelBack::SetMessageBoxes(TMessageBoxes* Value) {
    FMessages = Value != nullptr ? Value : FOwnMessages.get();
}

void TPanelBack::SetNewPages(QTabWidget* Value) {
    FNewPages = Value;
    if (Value == nullptr) {
        return;
    }
    // The user's change of tab: the view being left is noted first, while
    // the old tab is still the current one.
    connect(Value->tabBar(), &QTabBar::tabBarClicked, this, [this](int Index) {
        if (FNewPages && Index != FNewPages->currentIndex()) {
            LeaveView();
        }
    });
}

void TPanelBack::SetNewSpecial(QWidget* Value) {
    FNewSpecial = Value;
    if (Value == nullptr) {
        return;
    }
    FStatusBrowser = new TBrowser(Value, TBrowserControlKind::Sites, BrowserFactory);
    SetTabVisible(Value, false);
}

void TPanelBack::SetNewLocation(TReturnComboBox* Value) {
    FNewLocation = Value;
}

namespace {

// Context ties the connection to the panel's lifetime: an action that outlives the panel no longer
// calls the handler. Null just clears the field.
template <class Fn>
void BindAction(QPointer<QAction>& Field, QAction* Value, QObject* Context, Fn Handler) {
    Field = Value;
    if (Value != nullptr) {
        QObject::connect(Value, &QAction::triggered, Context, Handler);
    }
}

} // namespace

void TPanelBack::SetacBack(QAction* Value) {
    BindAction(FacBack, Value, this, [this] {
        if (FMainBrowser) {
            FMainBrowser->GoBack();
        }
        UpdateActions();
    });
}

void TPanelBack::SetacFwd(QAction* Value) {
    BindAction(FacFwd, Value, this, [this] {
        if (FMainBrowser) {
            FMainBrowser->GoForward();
        }
        UpdateActions();
    });
}

void TPanelBack::SetacRefresh(QAction* Value) {
    BindAction(FacRefresh, Value, this, [this] { BrowserRefresh(); });
}

void TPanelBack::SetacHome(QAction* Value) {
    BindAction(FacHome, Value, this, [this] { BrowserHome(); });
}

void TPanelBack::SetacListNext(QAction* Value) {
    BindAction(FacListNext, Value, this, [this] { ListNext(false); });
}

void TPanelBack::SetacListPrev(QAction* Value) {
    BindAction(FacListPrev, Value, this, [this] { ListNext(true); });
}

void TPanelBack::SetacNextSite(QAction* Value) {
    BindAction(FacNextSite, Value, this, [this] { NextSite(false); });
}

void TPanelBack::SetacPrevSite(QAction* Value) {
    BindAction(FacPrevSite, Value, this, [this] { NextSite(true); });
}

// ---- tabs ----

QWidget* TPanelBack::TabOf(int Page) const {
    switch (Page) {
    case ppBrowser:
        return FNewBrowser;
    case ppInfo:
        return FNewInfo;
    case ppFiles:
        return FNewFiles;
    case ppWhatsNew:
        return FNewWhatsNew;
    case ppErrors:
        return FNewErrors;
    case ppLinks:
        return FNewLinks;
    case ppSites:
        return FNewSites;
    case ppWelcome:
        return FNewWelcome;
    case ppSpecial:
        return FNewSpecial;
    default:
        return nullptr;
    }
}

// Compares the tab in front with each known tab in page order. The null check comes first because
// TabOf gives null for tabs not handed over, which would otherwise match an empty tab widget. A
// tab the panel doesn't know gives ppNone.
int TPanelBack::CurrentPage() const {
    if (!FNewPages || FNewPages->currentWidget() == nullptr) {
        return ppNone;
    }
    for (int Page = ppBrowser; Page < ppNone; ++Page) {
        if (TabOf(Page) == FNewPages->currentWidget()) {
            return Page;
        }
    }
    return ppNone;
}

// A tab that isn't in the tab widget has index -1 and is ignored, so callers may pass any tab, set
// or not.
void TPanelBack::SetTabVisible(QWidget* Tab, bool Visible) {
    if (FNewPages && Tab != nullptr) {
        const int Index = FNewPages->indexOf(Tab);
        if (Index >= 0) {
            FNewPages->setTabVisible(Index, Visible);
        }
    }
}

bool TPanelBack::TabVisible(QWidget* Tab) const {
    if (!FNewPages || Tab == nullptr) {
        return false;
    }
    const int Index = FNewPages->indexOf(Tab);
    return Index >= 0 && FNewPages->isTabVisible(Index);
}

void TPanelBack::ActivatePage(QWidget* Tab) {
    if (FNewPages && Tab != nullptr) {
        FNewPages->setCurrentWidget(Tab);
    }
    UpdateActions();
}

// Links and Sites are refused outright, without realigning or raising OnPageShown. ppNone has no
// tab, so it leaves the tab in front alone but still realigns and notifies.
void TPanelBack::ShowPage(int Page) {
    if (Page == ppLinks || Page == ppSites) {
        return;
    }
    if (QWidget* Tab = TabOf(Page); FNewPages && Tab != nullptr) {
        FNewPages->setCurrentWidget(Tab);
    }
    Realign();
    if (OnPageShown) {
        OnPageShown(this);
    }
}

// Makes the main browser if it is still missing, then fits the browsers to their tabs. With the
// welcome tab in front, the command page is built again from the kept attributes, the empty name
// standing for the current page.
void TPanelBack::Realign() {
    MakeMainBrowser();
    if (FMainBrowser) {
        FMainBrowser->FitToParent();
    }
    if (FStatusBrowser) {
        FStatusBrowser->FitToParent();
    }
    if (CurrentPage() == ppWelcome && FCommandBrowser && FMetaManager != nullptr &&
        !PageName.empty()) {
        BuildCommandPage(std::string(), &PageAttributes);
    }
}

bool TPanelBack::OnActivePage() const {
    return CurrentPage() == ppSpecial && FNewPages &&
           FNewPages->tabText(FNewPages->indexOf(FNewSpecial)) == QLatin1String(ActiveCaption);
}

// Notes what the user is leaving, judged by the tab still in front. Leaving the special tab drops
// CurrentSite, and hides the tab if it showed the status page; leaving Files or What's New records
// that grid in LastFileGrid. Does nothing during the panel's own switches or in browser-only mode.
void TPanelBack::LeaveView() {
    if (Updating || BrowserOnly) {
        return;
    }
    const int Page = CurrentPage();
    if (Page == ppSpecial) {
        CurrentSite = nullptr;
        if (OnActivePage()) {
            SetTabVisible(FNewSpecial, false);
        }
    } else if (Page == ppFiles || Page == ppWhatsNew) {
        LastFileGrid = Page;
    }
    UpdateActions();
}

// ---- browsers ----

bool TPanelBack::BrowserShowsPages() const {
    return BrowserAvailable && Usebrowser;
}

// Made on first need and only once. The print and stop actions, address box, status bar and
// message boxes are passed on as they stand at this moment, so they must be set earlier. Until the
// browser tab is handed over, this returns without making anything and a later call tries again.
void TPanelBack::MakeMainBrowser() {
    if (FMainBrowser || !FNewBrowser) {
        return;
    }
    BrowserAvailable = false;
    QWidget* Host = FNewBrowserView ? FNewBrowserView.data() : FNewBrowser.data();
    FMainBrowser = new TBrowser(Host, TBrowserControlKind::Sites, BrowserFactory);
    FMainBrowser->SetMessageBoxes(FMessages);
    FMainBrowser->SetPrintAction(FacPrint);
    FMainBrowser->SetStopAction(FacStop);
    FMainBrowser->SetAddressBox(FNewLocation);
    FMainBrowser->SetStatusBar(FNewBrowseStatusBar);
    // SkipNextLeave works once: the first navigation after it is set clears it, and the following
    // one counts as leaving the view again.
    FMainBrowser->OnBeforeNavigate = [this](TBrowser*, const std::string&, bool&) {
        if (SkipNextLeave) {
            SkipNextLeave = false;
        } else {
            LeaveView();
        }
    };
    FMainBrowser->OnStateChange = [this](TBrowser*) { NavStateChanged(); };
    // Only the listed sites' folders are copies.
    FMainBrowser->OnGetCopyFolder = [this](const std::string& Path) {
        return FSiteList != nullptr ? ListedCopyFolderOf(*FSiteList, Path) : std::string();
    };
    FMainBrowser->UseOutside = true;
    // Set before HasBrowser is asked, so that BrowserAvailable reflects the current option.
    FMainBrowser->UseBrowser = Usebrowser;
    BrowserAvailable = FMainBrowser->HasBrowser();
}

// NavState is a set of bits: 1 enables Back and 2 enables Forward. A state of 2 disables Back and
// enables Forward; 3 enables both.
void TPanelBack::NavStateChanged() {
    if (!FMainBrowser) {
        return;
    }
    if (FacBack) {
        FacBack->setEnabled((FMainBrowser->NavState() & 1) != 0);
    }
    if (FacFwd) {
        FacFwd->setEnabled((FMainBrowser->NavState() & 2) != 0);
    }
}

// The options are copied to the browser on each call, so a change made since the last navigation
// takes effect here. SetHome makes Address the page that Home returns to.
void TPanelBack::NavigateTo(const std::string& Address, bool SetHome) {
    MakeMainBrowser();
    if (!FMainBrowser) {
        return;
    }
    FMainBrowser->UseBrowser = Usebrowser;
    FMainBrowser->UseHomeURL = HomeToRoot;
    FMainBrowser->Navigate(Address);
    if (SetHome) {
        FMainBrowser->HomeURL = Address;
    }
}

// Acts on the tab in front: the welcome tab goes back to the "welcome" command page, the browser
// tab to its home address, and other tabs ignore the command.
void TPanelBack::BrowserHome() {
    const int Page = CurrentPage();
    if (Page == ppWelcome) {
        BuildCommandPage("welcome", nullptr);
        if (FCommandBrowser) {
            FCommandBrowser->Refresh();
        }
    } else if (Page == ppBrowser && FMainBrowser) {
        FMainBrowser->UseHomeURL = HomeToRoot;
        FMainBrowser->GoHome();
    }
}

void TPanelBack::BrowserRefresh() {
    const int Page = CurrentPage();
    if (Page == ppWelcome) {
        BuildCommandPage(std::string(), &PageAttributes);
        if (FCommandBrowser) {
            FCommandBrowser->Refresh();
        }
    } else if (Page == ppBrowser && FMainBrowser) {
        FMainBrowser->Refresh();
    }
}

// ---- what is shown ----

void TPanelBack::ShowNode(TSiteTreeNode* Node, bool Activate, bool FromEnd, int Navigation) {
    if (Node != nullptr && Node->Site() != nullptr) {
        ShowSite(Node->Site(), Activate, FromEnd, Navigation);
        return;
    }
    const TNodeKind Kind = Node != nullptr ? Node->Kind() : TNodeKind::Category;
    if (Kind == TNodeKind::Browse) {
        if (Activate) {
            LeaveView();
        }
        ShowBrowseNode(Node);
        if (BrowserAvailable) {
            // ActivatePage runs under Updating because the view was already left above; a second
            // LeaveView would judge the new tab instead of the old one.
            Updating = true;
            ActivatePage(FNewBrowser);
            Updating = false;
        }
    } else if (Kind == TNodeKind::Category || Kind == TNodeKind::Schedule) {
        if (Activate) {
            LeaveView();
        }
        ShowSitesList(Node, 0, 0, false, 0, 0);
        if (Activate) {
            Updating = true;
            ActivatePage(FNewSites);
            Updating = false;
        }
    }
}

// Hides the site tabs and loads the node's local file as the browser's home page. Next and
// Previous site have nothing to walk from here, so NavigationType becomes ntNone.
void TPanelBack::ShowBrowseNode(TSiteTreeNode* Node) {
    CurrentSite = nullptr;
    for (QWidget* Tab : {FNewFiles.data(), FNewWhatsNew.data(), FNewErrors.data(), FNewInfo.data(),
                         FNewLinks.data(), FNewSites.data(), FNewSpecial.data()}) {
        SetTabVisible(Tab, false);
    }
    // Must come before BrowserAvailable is read, since making the browser is what sets it.
    MakeMainBrowser();
    SetTabVisible(FNewBrowser, BrowserAvailable);
    if (BrowserAvailable) {
        // The navigation below is the panel's own, so its before-navigate event must not count as
        // the user leaving the view.
        SkipNextLeave = true;
    }
    const auto* Browse = Node->DataAs<TBrowseNode>();
    NavigateTo(ProgramFolder + (Browse != nullptr ? Browse->LocalFile : std::string()), true);
    LastFileGrid = ppNone;
    NavigationType = ntNone;
}

// Leaves Sites as the one visible tab, then restores the grid's scroll, sort and selection.
// SelectedRow -1 keeps the selection as it is, and so does a row past the end: row 0 of an empty
// list fails 0 < 0.
void TPanelBack::ShowSitesList(TSiteTreeNode* Node, int LeftCol, int SelectedRow, bool Descending,
                               int SortCol, int TopRow) {
    for (int Page = ppBrowser; Page < ppNone; ++Page) {
        SetTabVisible(TabOf(Page), Page == ppSites);
    }
    // Showing the listed node again keeps the rows already there. Only direct children that have a
    // site become rows; subcategories are passed over.
    if (Node != ListedNode && !Updating) {
        std::vector<TSite*> Sites;
        if (Node != nullptr) {
            for (const auto& Child : Node->Children()) {
                if (Child->Site() != nullptr) {
                    Sites.push_back(Child->Site());
                }
            }
        }
        FillSitesGrid(Sites);
        ListedNode = Node;
    }
    if (FNewSitesGrid) {
        TUltimateGrid& Grid = *FNewSitesGrid;
        Grid.BeginUpdate();
        Grid.SetTopRow(TopRow);
        Grid.SetLeftCol(LeftCol);
        Grid.SetSortCol(SortCol);
        Grid.SetSortType(Descending ? stDescending : stAscending);
        Grid.EndUpdate();
        if (SelectedRow != -1 && SelectedRow < Grid.DataRowCount()) {
            Grid.SetStoredSelection({0, SelectedRow, 0, SelectedRow});
        }
    }
    NavigationType = ntSitesList;
    if (OnPageShown) {
        OnPageShown(this);
    }
}

// Gives a site only while the Sites tab is in front and the selected row is a data row. The row's
// Tag holds the site's pointer, so each row must go before its site is freed.
TSite* TPanelBack::SelectedListSite() const {
    if (CurrentPage() != ppSites || !FNewSitesGrid) {
        return nullptr;
    }
    const int Row = FNewSitesGrid->GetSelection().Top;
    if (Row < 0 || Row >= FNewSitesGrid->DataRowCount()) {
        return nullptr;
    }
    return reinterpret_cast<TSite*>(FNewSitesGrid->Rows(Row)->Tag);
}

// A running site gets the status page, any other its file grids and, where it has one, its root
// page. CurrentSite is set last in both branches, so the steps before it still see the site being
// left.
void TPanelBack::ShowSite(TSite* Site, bool Activate, bool FromEnd, int Navigation) {
    if (Site == nullptr) {
        return;
    }
    // A link shown in the status line belongs to the page of the site left.
    if (Site != CurrentSite && FNewBrowseStatusBar) {
        if (auto* Status = FNewBrowseStatusBar->findChild<QLabel*>(QStringLiteral("StatusPanel")))
            Status->clear();
    }
    if (Site->Running()) {
        ShowSpecialPage(ActivePageFile(), ActiveCaption);
        CurrentSite = Site;
        ActivatePage(FNewSpecial);
    } else {
        const bool RootShown = ShowSiteFiles(Site, ftAll, FromEnd);
        // Scroll and sort belong to the site left, so both grids go back to the top left, sorted
        // ascending by column 0.
        for (TUltimateGrid* Grid : {FNewFilesGrid.data(), FWhatsNewGrid.data()}) {
            if (Grid != nullptr) {
                Grid->BeginUpdate();
                Grid->SetLeftCol(0);
                Grid->SetTopRow(0);
                Grid->SetSortCol(0);
                Grid->SetSortType(stAscending);
                Grid->EndUpdate();
            }
        }
        for (QComboBox* Combo : {FNewFilesFileTypes.data(), FWhatsNewFileTypes.data()}) {
            if (Combo != nullptr) {
                Combo->setCurrentIndex(ftAll);
            }
        }
        if (Activate) {
            Updating = true;
            // The browser comes forward only when a root page was shown and pages may be displayed
            // in it; otherwise the user lands on the file list.
            ActivatePage(RootShown && BrowserShowsPages() ? FNewBrowser.data() : FNewFiles.data());
            Realign();
            Updating = false;
        }
        CurrentSite = Site;
    }
    NavigationType = Navigation;
}

// Prepares the special tab but doesn't bring it forward; callers do that with ActivatePage.
// Without a working browser control the welcome tab is shown and activated instead.
void TPanelBack::ShowSpecialPage(const std::string& File, const std::string& Caption) {
    if (!FStatusBrowser) {
        return;
    }
    for (QWidget* Tab : {FNewSites.data(), FNewBrowser.data(), FNewInfo.data(), FNewFiles.data(),
                         FNewWhatsNew.data(), FNewErrors.data(), FNewLinks.data()}) {
        SetTabVisible(Tab, false);
    }
    if (FNewPages && FNewSpecial) {
        FNewPages->setTabText(FNewPages->indexOf(FNewSpecial), QString::fromStdString(Caption));
    }
    if (FStatusBrowser->HasBrowser()) {
        SetTabVisible(FNewSpecial, true);
        FStatusBrowser->Navigate(File);
        UpdateActions();
        if (OnPageShown) {
            OnPageShown(this);
        }
        FStatusBrowser->FitToParent();
    } else {
        SetTabVisible(FNewWelcome, true);
        ActivatePage(FNewWelcome);
    }
}

// Switches to the status page only from the pages numbered below ppSites, 0 to 5. A sites list,
// the welcome page or the status page itself stays in front.
void TPanelBack::SetActiveSite(TSite*) {
    if (CurrentPage() < ppSites) {
        ShowSpecialPage(ActivePageFile(), ActiveCaption);
        ActivatePage(FNewSpecial);
    }
}

// Another site the user is looking at is left undisturbed: the result is shown only if no site is
// current or the status page is in front. The present NavigationType is passed on, so Next site
// keeps walking the same way.
void TPanelBack::SiteDone(TSite* Site, bool ShowIt) {
    if (CurrentSite != nullptr && !OnActivePage()) {
        return;
    }
    Updating = true;
    CurrentSite = nullptr;
    if (ShowIt) {
        ShowSite(Site, true, false, NavigationType);
    }
    Updating = false;
}

// If the removed site is the one on view, the welcome page replaces it. CurrentSite is cleared in
// any case, so it can't point to the freed site.
void TPanelBack::SiteRemoved(TSite* Site) {
    if (Site != nullptr && Site == CurrentSite && CurrentPage() < ppSites) {
        LeaveView();
        ShowWelcome();
        ActivatePage(FNewWelcome);
    }
    CurrentSite = nullptr;
    // The rows of the sites grid hold their sites: a removed site's row must
    // go with it, or a double click or Next site would reach a freed site.
    if (FNewSitesGrid && Site != nullptr) {
        std::vector<TSite*> Remaining;
        bool Listed = false;
        for (int Row = 0; Row < FNewSitesGrid->DataRowCount(); ++Row) {
            auto* Shown = reinterpret_cast<TSite*>(FNewSitesGrid->Rows(Row)->Tag);
            if (Shown == Site) {
                Listed = true;
            } else {
                Remaining.push_back(Shown);
            }
        }
        // The grid is refilled only if the site was in it. The remaining sites are passed in their
        // current row order.
        if (Listed) {
            FillSitesGrid(Remaining);
        }
    }
    // Its tree node is freed too; the next showing of a node fills afresh.
    ListedNode = nullptr;
}

// Browser-only mode also stops LeaveView from noting views. Turning it on refreshes just Back and
// Forward; turning it off updates the actions as a whole.
void TPanelBack::SetNavigateBrowserOnly(bool Value) {
    if (Value == BrowserOnly) {
        return;
    }
    BrowserOnly = Value;
    if (Value) {
        NavStateChanged();
    } else {
        UpdateActions();
    }
}
