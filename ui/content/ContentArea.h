#pragma once

#include <QWidget>

class QAction;
class QComboBox;
class QStatusBar;
class QTabWidget;
class QToolBar;
class TPanelBack;
class TReturnComboBox;
class TUltimateGrid;

// The right-hand side of the main window: the tabs of the selected site's
// content, the sites of a category, the browser, the status page and the
// program's own pages, with the actions that step through them. It only
// lays the controls out; TPanelBack fills and switches them once they are
// handed to it (HandToPanel).
class TContentArea : public QWidget {
    Q_OBJECT

public:
    explicit TContentArea(QWidget* Parent = nullptr);

    QTabWidget* NewPages;
    QWidget* NewWelcome;
    QWidget* Downloads; // kept hidden
    QWidget* NewSites;
    QWidget* NewInfo; // kept hidden
    QWidget* NewBrowser;
    QWidget* NewBrowserView; // the part of the browser tab the browser fills
    QWidget* NewFiles;
    QWidget* NewWhatsNew;
    QWidget* NewErrors;
    QWidget* NewLinks; // kept hidden
    QWidget* NewSpecial;

    TUltimateGrid* NewSitesGrid;
    TUltimateGrid* NewFilesGrid;
    TUltimateGrid* WhatsNewGrid;
    TUltimateGrid* ErrorsGrid;
    QComboBox* NewFilesFileTypes;
    QComboBox* WhatsNewFileTypes;
    TReturnComboBox* NewLocation;
    QStatusBar* NewBrowseStatusBar;

    // The browser's and the lists' actions, shown on Toolbar; the main window
    // may put them in its own menus and tool bar instead.
    QToolBar* Toolbar;
    QAction* acBack;
    QAction* acFwd;
    QAction* acStop;
    QAction* acRefresh;
    QAction* acHome;
    QAction* acPrint;
    QAction* acListNext;
    QAction* acListPrev;
    QAction* acNextSite;
    QAction* acPrevSite;
};

// Hands every control and action of Area to Panel and binds what the window
// binds: a changed tab realigns the panel, and a double click or Return on a
// file grid opens the selected file. Done once, before the panel shows
// anything; the site list, history and page builder are handed separately.
void HandToPanel(TContentArea& Area, TPanelBack& Panel);
