/*
 * Creates the content area and the panel that drives it, and links both to the window's actions,
 * trees and menus. CreateContentArea swaps the window's placeholder actions for the area's own, so
 * CreateActions must have run. CreatePanel then needs that area, the history and the site list.
 * Selections travel both ways through the panel's callbacks.
 */
#include "ui/main/MainForm.h"

#include "sites/Site.h"
#include "ui/content/ContentArea.h"
#include "ui/content/PanelBack.h"
#include "ui/controls/SiteTreeModel.h"
#include "ui/controls/UltimateGrid.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>

void TMainForm::CreateContentArea() {
    FContent = new TContentArea(this);
    FContent->setObjectName(QStringLiteral("NewPages"));
    // The window's own tool bar carries the browser and list actions.
    FContent->Toolbar->hide();
    // Names on the left are keys in FActions; each entry there ends up pointing to the action on
    // the right.
    const std::pair<const char*, QAction*> Adopted[] = {
        {"acBack", FContent->acBack},         {"acFwd", FContent->acFwd},
        {"acStop", FContent->acStop},         {"acRefresh", FContent->acRefresh},
        {"acHome", FContent->acHome},         {"acPrint", FContent->acPrint},
        {"acListNext", FContent->acListNext}, {"acListPrev", FContent->acListPrev},
        {"acNextSite", FContent->acNextSite}, {"acPrevSite", FContent->acPrevSite}};
    for (const auto& [Name, Act] : Adopted) {
        const QString Key = QString::fromLatin1(Name);
        QAction* Own = Action(Key);
        Act->setObjectName(Key);
        Act->setText(Own->text());
        // The caption has to be copied before this. Deleting an action also removes it from menus
        // and tool bars.
        delete Own;
        FActions[Key] = Act;
    }
    FContent->NewSitesGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(
        FContent->NewSitesGrid, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& At) { FPopupMenu1->popup(FContent->NewSitesGrid->mapToGlobal(At)); });
    connect(FContent->NewSitesGrid, &TDrawGrid2::OnClick, this, &TMainForm::UpdateActions);
    // The panel is created later, so it is checked at click time. A site missing from the site
    // tree is ignored.
    connect(FContent->NewSitesGrid, &TDrawGrid2::OnDblClick, this, [this] {
        if (!FPanel)
            return;
        if (TSite* Site = FPanel->SelectedListSite())
            if (TSiteTreeNode* Node = TSiteList::FindSiteNode(FSiteList->SiteTree(), Site))
                FPanel->ShowNode(Node, true, false, ntSitesList);
    });
}

void TMainForm::CreatePanel() {
    // Only the welcome page is visible at the start.
    for (QWidget* Tab :
         {FContent->NewInfo, FContent->NewFiles, FContent->NewBrowser, FContent->NewErrors,
          FContent->NewLinks, FContent->NewSites, FContent->NewWhatsNew})
        FContent->NewPages->setTabVisible(FContent->NewPages->indexOf(Tab), false);
    FContent->NewPages->setCurrentWidget(FContent->NewWelcome);

    FPanel = std::make_unique<TPanelBack>();
    FPanel->SetMessageBoxes(&FBoxes);
    HandToPanel(*FContent, *FPanel);
    FPanel->SetSiteHistory(FHistory.get());
    FPanel->SetSiteList(FSiteList.get());
    FPanel->NavigationType = ntNone;
    // CurrentSite depends on the visible page, so a page change can alter which actions apply.
    FPanel->OnPageShown = [this](TPanelBack*) { UpdateActions(); };
    // A site can stand in both trees, so each is searched.
    FPanel->OnViewSite = [this](TPanelBack*, TSite* Site) {
        for (TSiteTree* Tree : {&FSiteList->SiteTree(), &FSiteList->GroupTree()})
            if (TSiteTreeNode* Node = TSiteList::FindSiteNode(*Tree, Site))
                SelectNode(Node);
    };
    FPanel->OnGetSelectedNode = [this](TPanelBack*, TSiteTreeNode*& Node) {
        Node = CurrentTreeNode();
    };
    FPanel->OnSelectNode = [this](TPanelBack*, TSiteTreeNode* Node) { SelectNode(Node); };
}

TSite* TMainForm::ListSite() const {
    if (FPanel && FContent->NewPages->currentWidget() == FContent->NewSites)
        return FPanel->SelectedListSite();
    return nullptr;
}
