/*
 * Builds the widget area with the toolbar and tabbed pages, and wires it to a panel that does the
 * work behind them. The constructor creates the actions, pages, grids and combos and keeps them in
 * members, but connects nothing. HandToPanel then passes those members to the panel through its
 * setters and, after that, connects tab changes, double clicks and Return to it. It therefore
 * needs a fully constructed area.
 */
#include "ui/content/ContentArea.h"

#include "ui/content/PanelBack.h"
#include "ui/controls/Controls2.h"
#include "ui/controls/UltimateGrid.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Section serves both as the grid's object name and as its INI section, so each grid needs a
// string of its own. The column and row options are added to those the grid already has, not put
// in their place.
TUltimateGrid* NewGrid(QWidget* Parent, const char* Section) {
    auto* Grid = new TUltimateGrid(Parent);
    Grid->setObjectName(QString::fromLatin1(Section));
    Grid->SetOptions(Grid->Options() | goColSizing | goColMoving | goRowSelect);
    Grid->SetINISection(Section);
    return Grid;
}

// A tab holding a file-type combo above a grid.
QWidget* FilteredPage(QComboBox*& Combo, TUltimateGrid*& Grid, const char* Section) {
    // The page starts without a parent and belongs to nobody until the caller passes it to addTab,
    // which takes it over. Combo and Grid are set here for the caller and are children of the
    // page, so they go with it.
    auto* Page = new QWidget;
    auto* Layout = new QVBoxLayout(Page);
    Layout->setContentsMargins(0, 0, 0, 0);
    auto* Row = new QHBoxLayout;
    Row->addWidget(new QLabel(QStringLiteral("Show:"), Page));
    Combo = new QComboBox(Page);
    Row->addWidget(Combo);
    Row->addStretch();
    Layout->addLayout(Row);
    Grid = NewGrid(Page, Section);
    Layout->addWidget(Grid, 1);
    return Page;
}

// As FilteredPage without the combo: Grid is an output, and the caller must put the returned page
// in a tab.
QWidget* GridPage(TUltimateGrid*& Grid, const char* Section) {
    auto* Page = new QWidget;
    auto* Layout = new QVBoxLayout(Page);
    Layout->setContentsMargins(0, 0, 0, 0);
    Grid = NewGrid(Page, Section);
    Layout->addWidget(Grid);
    return Page;
}

// Return on a file grid opens its selected file, as a double click does.
class TOpenOnReturn : public QObject {
public:
    TOpenOnReturn(QObject* Parent, TPanelBack& Panel) : QObject(Parent), FPanel(&Panel) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::KeyPress) {
            const int Key = static_cast<QKeyEvent*>(Event)->key();
            // Return is the main key and Enter the one on the keypad; modifiers are not looked at.
            // Returning true keeps the key from the grid. Once the panel is gone the pointer is
            // null, and the key goes on to the grid as usual.
            if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && FPanel) {
                FPanel->OpenSelectedFile();
                return true;
            }
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    // The filter belongs to the area, not to the panel, so the panel may be destroyed first; the
    // guarded pointer then turns null.
    QPointer<TPanelBack> FPanel;
};

} // namespace

TContentArea::TContentArea(QWidget* Parent) : QWidget(Parent) {
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Toolbar = new QToolBar(this);
    Layout->addWidget(Toolbar);
    // The area owns each action, and the toolbar only shows it. The order of the calls below is
    // the order of the buttons.
    const auto Action = [this](const char* Text, QStyle::StandardPixmap Icon) {
        auto* Made = new QAction(style()->standardIcon(Icon), QString::fromLatin1(Text), this);
        Toolbar->addAction(Made);
        return Made;
    };
    acBack = Action("Back", QStyle::SP_ArrowBack);
    acFwd = Action("Forward", QStyle::SP_ArrowForward);
    acStop = Action("Stop", QStyle::SP_BrowserStop);
    acRefresh = Action("Refresh", QStyle::SP_BrowserReload);
    acHome = Action("Home", QStyle::SP_DirHomeIcon);
    acPrint = Action("Print", QStyle::SP_FileIcon);
    Toolbar->addSeparator();
    acListPrev = Action("Previous file", QStyle::SP_ArrowUp);
    acListNext = Action("Next file", QStyle::SP_ArrowDown);
    acPrevSite = Action("Previous site", QStyle::SP_MediaSkipBackward);
    acNextSite = Action("Next site", QStyle::SP_MediaSkipForward);

    NewPages = new QTabWidget(this);
    Layout->addWidget(NewPages, 1);

    NewWelcome = new QWidget;
    NewPages->addTab(NewWelcome, QStringLiteral("Welcome"));
    Downloads = new QWidget;
    NewPages->addTab(Downloads, QStringLiteral("Downloads"));
    NewSites = GridPage(NewSitesGrid, "SitesGrid");
    NewPages->addTab(NewSites, QStringLiteral("Sites"));
    NewInfo = new QWidget;
    NewPages->addTab(NewInfo, QStringLiteral("Info"));

    NewBrowser = new QWidget;
    auto* BrowserLayout = new QVBoxLayout(NewBrowser);
    BrowserLayout->setContentsMargins(0, 0, 0, 0);
    NewLocation = new TReturnComboBox(NewBrowser);
    NewLocation->setEditable(true);
    BrowserLayout->addWidget(NewLocation);
    NewBrowserView = new QWidget(NewBrowser);
    BrowserLayout->addWidget(NewBrowserView, 1);
    NewBrowseStatusBar = new QStatusBar(NewBrowser);
    NewBrowseStatusBar->setSizeGripEnabled(false);
    BrowserLayout->addWidget(NewBrowseStatusBar);
    NewPages->addTab(NewBrowser, QStringLiteral("Browser"));

    NewFiles = FilteredPage(NewFilesFileTypes, NewFilesGrid, "FilesGrid");
    NewPages->addTab(NewFiles, QStringLiteral("Files"));
    NewWhatsNew = FilteredPage(WhatsNewFileTypes, WhatsNewGrid, "WhatsNewGrid");
    NewPages->addTab(NewWhatsNew, QStringLiteral("What's new"));
    NewErrors = GridPage(ErrorsGrid, "ErrorsGrid");
    ErrorsGrid->SetSpanTextIndent(40);
    NewPages->addTab(NewErrors, QStringLiteral("Errors"));
    NewLinks = new QWidget;
    NewPages->addTab(NewLinks, QStringLiteral("Links"));
    NewSpecial = new QWidget;
    NewPages->addTab(NewSpecial, QStringLiteral("Status"));

    // A hidden tab stays in the tab widget and keeps its index: Downloads remains 1 and Sites 2.
    // This must come after the addTab calls, since indexOf gives -1 for a page not yet added.
    for (QWidget* Hidden : {Downloads, NewInfo, NewLinks}) {
        NewPages->setTabVisible(NewPages->indexOf(Hidden), false);
    }
}

void HandToPanel(TContentArea& Area, TPanelBack& Panel) {
    Panel.SetNewPages(Area.NewPages);
    Panel.SetNewBrowser(Area.NewBrowser);
    Panel.SetNewBrowserView(Area.NewBrowserView);
    Panel.SetNewInfo(Area.NewInfo);
    Panel.SetNewFiles(Area.NewFiles);
    Panel.SetNewWhatsNew(Area.NewWhatsNew);
    Panel.SetNewErrors(Area.NewErrors);
    Panel.SetNewLinks(Area.NewLinks);
    Panel.SetNewSites(Area.NewSites);
    Panel.SetNewWelcome(Area.NewWelcome);
    Panel.SetNewFilesGrid(Area.NewFilesGrid);
    Panel.SetWhatsNewGrid(Area.WhatsNewGrid);
    Panel.SetErrorsGrid(Area.ErrorsGrid);
    Panel.SetNewSitesGrid(Area.NewSitesGrid);
    Panel.SetNewFilesFileTypes(Area.NewFilesFileTypes);
    Panel.SetWhatsNewFileTypes(Area.WhatsNewFileTypes);
    Panel.SetNewLocation(Area.NewLocation);
    Panel.SetNewBrowseStatusBar(Area.NewBrowseStatusBar);
    Panel.SetacBack(Area.acBack);
    Panel.SetacFwd(Area.acFwd);
    Panel.SetacStop(Area.acStop);
    Panel.SetacRefresh(Area.acRefresh);
    Panel.SetacHome(Area.acHome);
    Panel.SetacPrint(Area.acPrint);
    Panel.SetacListNext(Area.acListNext);
    Panel.SetacListPrev(Area.acListPrev);
    Panel.SetacNextSite(Area.acNextSite);
    Panel.SetacPrevSite(Area.acPrevSite);
    // Last: the status browser is made on its tab, which then hides.
    Panel.SetNewSpecial(Area.NewSpecial);

    // Connected after the setters, so tab changes they cause do not call Realign. With the panel
    // as context, the connection ends when the panel is destroyed, and the captured reference is
    // not used after that.
    QObject::connect(Area.NewPages, &QTabWidget::currentChanged, &Panel,
                     [&Panel] { Panel.Realign(); });
    auto* OpenOnReturn = new TOpenOnReturn(&Area, Panel);
    // One filter serves both file grids; the sites and errors grids get neither connection here.
    // Calling HandToPanel twice for the same pair would connect twice, and one double click would
    // call OpenSelectedFile two times.
    for (TUltimateGrid* Grid : {Area.NewFilesGrid, Area.WhatsNewGrid}) {
        QObject::connect(Grid, &TDrawGrid2::OnDblClick, &Panel,
                         [&Panel] { Panel.OpenSelectedFile(); });
        Grid->installEventFilter(OpenOnReturn);
    }
}
